// Directories opened so that the files in them open by their names alone,
// which costs the system less than resolving each file's whole path. Jobs
// in flight may keep a directory open after the next one is opened; past a
// few kept open, files are opened by their full paths instead, so a deep
// tree of small directories can't run out of descriptors.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/platform.h"

/// One directory at a time, counted wherever its last holder closes it.
class KeptDirectory {
 public:
  const std::shared_ptr<Directory>& get() const { return handle_; }
  /// Whether files may keep the directory open: not when too many are.
  bool may_be_kept() const;
  /// Closes the one held and opens `path`.
  SystemError open(const std::string& path);
  void close() { handle_.reset(); }

 private:
  std::shared_ptr<Directory> handle_;
  std::shared_ptr<std::atomic<unsigned>> open_count_ = std::make_shared<std::atomic<unsigned>>(0);
};
