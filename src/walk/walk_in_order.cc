#include "walk/walk_in_order.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "walk/kept_directory.h"
#include "walk/ordered_walk.h"

namespace {

class InOrder {
 public:
  InOrder(const WalkRequest& request, PathOrder order, WalkConsumer& consumer)
      : request_(request), consumer_(consumer), current_(request.descriptors), walk_(request, order, &current_) {}

  bool run() {
    if (!enter()) return true;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.directory->entries.size()) {
        if (current_level_ == levels_.size() - 1) close_current();
        levels_.pop_back();
        continue;
      }
      const OrderedDirectory::Entry& entry = level.directory->entries[level.next++];
      if (!is_directory(entry.kind)) {
        if (!hand_over(*level.directory, entry)) return false;
      } else if (entry.entered && !enter()) {
        return true;
      }
    }
    return true;
  }

 private:
  /// A directory whose files are being handed over, and the next of its entries.
  struct Level {
    std::shared_ptr<const OrderedDirectory> directory;
    size_t next = 0;
  };

  // Reads the walk's next directory, where its entry comes; false at the end.
  // The walk reads it in the directory held for files, and may leave it open there.
  bool enter() {
    close_current();
    std::shared_ptr<const OrderedDirectory> directory = walk_.next();
    if (!directory) return false;
    if (directory->left_open) {
      path_.assign(request_.directory).append(directory->sources[*directory->left_open].path);
      current_level_ = levels_.size();
      current_source_ = *directory->left_open;
    }
    levels_.push_back({std::move(directory), 0});
    return true;
  }

  // Back from a sub-directory, or on to another source of the directory, the
  // file's directory is opened again; where that fails its files are opened by
  // their full paths.
  bool hand_over(const OrderedDirectory& directory, const OrderedDirectory::Entry& entry) {
    const OrderedDirectory::Source& source = directory.sources[entry.source];
    if (current_level_ != levels_.size() - 1 || current_source_ != entry.source) {
      path_.assign(request_.directory).append(source.path);
      open_current(levels_.size() - 1, entry.source);
    }
    return consumer_.take_file({path_, directory.name_of(entry), source.start_length, current_.shared(), entry.kind,
                                entry.stamp, entry.stamp_known});
  }

  void open_current(size_t level, uint32_t source) {
    current_level_ = SIZE_MAX;
    if (current_.open(path_, request_.directory_reserve) != 0) return;
    current_level_ = level;
    current_source_ = source;
  }
  void close_current() {
    current_.close();
    current_level_ = SIZE_MAX;
  }

  const WalkRequest& request_;
  WalkConsumer& consumer_;
  // The one directory held open for the files handed over, which level and
  // source it is, and its path. A consumer may keep it open longer through
  // the records it was handed.
  KeptDirectory current_;
  size_t current_level_ = SIZE_MAX;
  uint32_t current_source_ = 0;
  std::string path_;
  OrderedWalk walk_;  ///< after current_, which it reads in
  std::vector<Level> levels_;
};

}  // namespace

bool walk_in_order(const WalkRequest& request, PathOrder order, WalkConsumer& consumer) {
  return InOrder(request, order, consumer).run();
}
