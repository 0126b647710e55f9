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

/// For files named by their full paths one after another, as a list or a
/// sorted tree gives them: the folder of each is opened once for the run of
/// paths that share it.
class FolderOfPaths {
 public:
  explicit FolderOfPaths(char separator) : separator_(separator) {}

  /// For a file named by its full `path` (with `directory` null): sets
  /// `directory` to its folder, opened, and `name_start` to where its name
  /// begins in `path`, where the folder opens and may be kept; otherwise
  /// leaves both as they are.
  void place(const std::string& path, std::shared_ptr<Directory>& directory, size_t& name_start);

 private:
  char separator_;
  std::string folder_;  ///< the one `current_` was asked to open
  bool opened_ = false;
  KeptDirectory current_;
};
