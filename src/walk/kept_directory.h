// Directories opened so that the files in them open by their names alone,
// which costs the system less than resolving each file's whole path. Jobs
// in flight may keep a directory open after the next one is opened: each
// such directory holds a permit of the run's budget that was free for it,
// and past a few kept open, or with none free, files are opened by their
// full paths instead, so a deep tree of small directories can't run the run
// out of descriptors.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "support/descriptor_budget.h"

/// One directory at a time, counted wherever its last holder closes it.
class KeptDirectory {
 public:
  /// Counts what it holds open against `budget`; null: against nothing.
  explicit KeptDirectory(DescriptorBudget* budget = nullptr) : budget_(budget) {}
  KeptDirectory(const KeptDirectory&) = delete;
  KeptDirectory& operator=(const KeptDirectory&) = delete;

  /// The directory open, or null.
  Directory* get() const { return opened_ ? opened_->directory : nullptr; }
  /// Closes the one held and opens `path` on a permit of `reserve` (null:
  /// none counted), waited for: an open that must happen.
  SystemError open(const std::string& path, DescriptorReserve* reserve);
  /// Closes the one held and opens `path` where a permit of the budget is
  /// free: an open that only saves work. Whether it opened.
  bool open_if_free(const std::string& path);
  /// The directory for files to keep open: null when too many are kept or
  /// no permit of the budget is free for one opened on a reserve's.
  std::shared_ptr<Directory> shared();
  void close() { opened_.reset(); }

 private:
  /// A directory open, and the permit it holds, given back as it closes.
  struct Opened {
    Opened(Directory* directory, DescriptorReserve* reserve, DescriptorBudget* budget,
           std::shared_ptr<std::atomic<unsigned>> open_count);
    ~Opened();
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    Directory* const directory;
    // Whose permit it holds, if any: a reserve's or the budget's.
    DescriptorReserve* reserve;
    DescriptorBudget* budget;
    const std::shared_ptr<std::atomic<unsigned>> open_count;
  };

  /// Opens `path` on the permit taken of `reserve` or `budget`, if any.
  SystemError open_on_permit(const std::string& path, DescriptorReserve* reserve, DescriptorBudget* budget);

  DescriptorBudget* budget_;
  std::shared_ptr<Opened> opened_;
  std::shared_ptr<std::atomic<unsigned>> open_count_ = std::make_shared<std::atomic<unsigned>>(0);
};
