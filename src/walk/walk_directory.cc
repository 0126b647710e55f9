#include "walk/walk_directory.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "walk/kept_directory.h"
#include "walk/look_pool.h"
#include "walk/read_ahead.h"
#include "walk/walk_place.h"

namespace {

/// A directory whose entries have been read and are being handled.
struct Frame {
  WalkPlace place;
  WalkPosition position;
  SelectedEntries selected;
  size_t next = 0;
  uint32_t entered = 0;  ///< sub-directories entered so far
};

class Walk {
 public:
  Walk(const WalkRequest& request, WalkConsumer& consumer)
      : request_(request), consumer_(consumer), current_(request.descriptors) {
    if (request.walk_threads == 0) return;
    looks_.emplace(request.walk_threads);
    read_ahead_.emplace(request, std::min(request.walk_threads, MOST_READ_AHEAD_THREADS), *looks_);
  }

  bool run() {
    if (!enter(starting_place(request_), {})) return false;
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
  // keeps it open for the files among them.
  // Where the walk reads ahead, it takes what was read ahead, and tells
  // what it reads itself, so the reading goes on below it.
  bool enter(WalkPlace place, WalkPosition position) {
    frames_.push_back({std::move(place), std::move(position), {}, 0, 0});
    const size_t index = frames_.size() - 1;
    Frame& frame = frames_.back();
    Selection selection;
    DirectoryReading reading;
    if (read_ahead_ && read_ahead_->take(frame.place.path, reading)) {
      // Its files open by their directory once a file of it is taken.
      if (reading.error != 0) return consumer_.directory_missing(frame.place.path, reading.error);
      selection = reading.selection;
      frame.selected = std::move(reading.selected);
    } else {
      if (SystemError error = open_current(frame.place.path, index))
        return consumer_.directory_missing(frame.place.path, error);
      selection = select_entries(request_, frame.place, *current_.get(), frame.selected, looks_ ? &*looks_ : nullptr);
      if (read_ahead_) read_ahead_->expect(frame.place, frame.position, frame.selected, 0);
    }
    for (unsigned i = 0; i < selection.excluded; ++i) consumer_.entry_excluded();
    return selection.matched_any || consumer_.nothing_matches(frame.place.pattern, frame.place.path);
  }

  // Frames may move when a new one is pushed: `frame` is not used after enter().
  bool handle_directory(Frame& frame, const SelectedEntry& entry) {
    std::optional<WalkPlace> place = sub_directory_place(request_, frame.place, frame.selected.name_of(entry), entry);
    if (!place) return true;
    // Only reading ahead needs to know where the walk is.
    WalkPosition position;
    if (read_ahead_) {
      position = frame.position;
      position.push_back(frame.entered++);
    }
    return enter(std::move(*place), std::move(position));
  }

  bool handle_file(const Frame& frame, const SelectedEntry& entry) {
    const size_t frame_index = frames_.size() - 1;
    // Back from a sub-directory, the file's directory is opened again; where
    // that fails its files are opened by their full paths.
    if (current_frame_ != frame_index) open_current(frame.place.path, frame_index);
    return consumer_.take_file({frame.place.path, frame.selected.name_of(entry), frame.place.start_length,
                                current_.shared(), entry.kind, entry.stamp, entry.stamp_known});
  }

  SystemError open_current(const std::string& path, size_t frame) {
    current_frame_ = SIZE_MAX;
    if (SystemError error = current_.open(path, request_.directory_reserve)) return error;
    current_frame_ = frame;
    return 0;
  }
  void close_current() {
    current_.close();
    current_frame_ = SIZE_MAX;
  }

  const WalkRequest& request_;
  WalkConsumer& consumer_;
  std::optional<LookPool> looks_;
  std::optional<ReadAhead> read_ahead_;  ///< after looks_, which it looks through
  std::vector<Frame> frames_;
  // The one directory the walk holds open, and which frame it belongs to. A
  // consumer may keep it open longer through the records it was handed.
  KeptDirectory current_;
  size_t current_frame_ = SIZE_MAX;
};

}  // namespace

bool walk_directory(const WalkRequest& request, WalkConsumer& consumer) { return Walk(request, consumer).run(); }
