#include "walk/walk_directory.h"

#include <cstdint>
#include <vector>

#include "walk/kept_directory.h"
#include "walk/walk_place.h"

namespace {

/// A directory whose entries have been read and are being handled.
struct Frame {
  WalkPlace place;
  SelectedEntries selected;
  size_t next = 0;
};

class Walk {
 public:
  Walk(const WalkRequest& request, WalkConsumer& consumer) : request_(request), consumer_(consumer) {}

  bool run() {
    if (!enter(starting_place(request_))) return false;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.selected.entries.size()) {
        if (current_frame_ == frames_.size() - 1) close_current();
        frames_.pop_back();
        continue;
      }
      const SelectedEntry& entry = frame.selected.entries[frame.next++];
      bool go_on = is_directory(entry.kind) ? handle_directory(frame, entry) : handle_file(frame, entry);
      if (!go_on) return false;
    }
    return true;
  }

 private:
  // Reads the entries of the directory at `place` into a new frame, which
  // keeps the directory open for the files among them.
  bool enter(WalkPlace place) {
    if (SystemError error = open_current(place.path, frames_.size()))
      return consumer_.directory_missing(place.path, error);
    frames_.push_back({std::move(place), {}, 0});
    Frame& frame = frames_.back();
    select_entries(request_, frame.place, *current_.get(), frame.selected);
    for (unsigned i = 0; i < frame.selected.excluded; ++i) consumer_.entry_excluded();
    if (!frame.selected.matched_any) return consumer_.nothing_matches(frame.place.pattern, frame.place.path);
    return true;
  }

  // Frames may move when a new one is pushed: `frame` is not used after enter().
  bool handle_directory(const Frame& frame, const SelectedEntry& entry) {
    std::optional<WalkPlace> sub = sub_directory_place(request_, frame.place, frame.selected.name_of(entry), entry);
    return !sub || enter(std::move(*sub));
  }

  bool handle_file(const Frame& frame, const SelectedEntry& entry) {
    const size_t frame_index = frames_.size() - 1;
    // Back from a sub-directory, the directory is opened again for its
    // remaining files; where that fails they are opened by their full paths.
    if (current_frame_ != frame_index) open_current(frame.place.path, frame_index);
    std::shared_ptr<Directory> directory = current_.may_be_kept() ? current_.get() : nullptr;
    return consumer_.take_file({frame.place.path, frame.selected.name_of(entry), frame.place.start_length,
                                std::move(directory), entry.kind, entry.stamp, entry.stamp_known});
  }

  SystemError open_current(const std::string& path, size_t frame) {
    current_frame_ = SIZE_MAX;
    SystemError error = current_.open(path);
    // Descriptors are no fault of the directory's: what the consumer holds is freed first.
    if (error != 0 && is_out_of_descriptors(error) && consumer_.free_descriptors()) error = current_.open(path);
    if (error != 0) return error;
    current_frame_ = frame;
    return 0;
  }
  void close_current() {
    current_.close();
    current_frame_ = SIZE_MAX;
  }

  const WalkRequest& request_;
  WalkConsumer& consumer_;
  std::vector<Frame> frames_;
  // The one directory the walk holds open, and which frame it belongs to. A
  // consumer may keep it open longer through the records it was handed.
  KeptDirectory current_;
  size_t current_frame_ = SIZE_MAX;
};

}  // namespace

bool walk_directory(const WalkRequest& request, WalkConsumer& consumer) { return Walk(request, consumer).run(); }
