#include "walk/walk_directory.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/ascii_case.h"
#include "support/path.h"
#include "support/path_order.h"
#include "walk/kept_directory.h"
#include "walk/look_pool.h"
#include "walk/read_ahead.h"
#include "walk/walk_place.h"

namespace {

// Directories are listed ahead on a few threads; the looks at their entries,
// far more of them, on all the walk's threads.
constexpr unsigned MOST_READ_AHEAD_THREADS = 4;

/// A directory whose entries have been read and are being handled. Walked in
/// key order, the sibling directories whose names differ only in case are one
/// frame with a source each, in walk order; otherwise a frame has one source.
struct Frame {
  std::vector<WalkPlace> sources;
  WalkPosition position;
  SelectedEntries selected;
  size_t next = 0;
  uint32_t entered = 0;  ///< sub-directories entered so far
};

/// Adds the entries of `from` to `to`, as held by `source`.
void add_entries(SelectedEntries&& from, size_t source, SelectedEntries& to) {
  if (to.entries.empty() && source == 0) {
    to = std::move(from);
    return;
  }
  const size_t offset = to.names.size();
  to.names += from.names;
  for (SelectedEntry entry : from.entries) {
    entry.name_offset += offset;
    entry.source = source;
    to.entries.push_back(entry);
  }
}

class Walk {
 public:
  Walk(const WalkRequest& request, WalkConsumer& consumer)
      : request_(request), consumer_(consumer), current_(request.descriptors) {
    if (request.walk_threads == 0) return;
    looks_.emplace(request.walk_threads);
    read_ahead_.emplace(request, std::min(request.walk_threads, MOST_READ_AHEAD_THREADS), *looks_);
  }

  bool run() {
    if (!enter({starting_place(request_)}, {})) return false;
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
  // Reads the entries of the directories of `sources` into a new frame, which
  // keeps one of them open at a time for the files among them.
  // Where the walk reads ahead, it takes what was read ahead, and tells
  // what it reads itself, so the reading goes on below it.
  bool enter(std::vector<WalkPlace> sources, WalkPosition position) {
    frames_.push_back({std::move(sources), std::move(position), {}, 0, 0});
    const size_t index = frames_.size() - 1;
    Frame& frame = frames_.back();
    for (size_t number = 0; number < frame.sources.size(); ++number) {
      WalkPlace& source = frame.sources[number];
      Selection selection;
      DirectoryReading reading;
      if (read_ahead_ && read_ahead_->take(source.path, reading)) {
        // Its files open by their directory once a file of it is taken.
        if (reading.error != 0) {
          if (!consumer_.directory_missing(source.path, reading.error)) return false;
          continue;
        }
        selection = reading.selection;
        add_entries(std::move(reading.selected), number, frame.selected);
      } else {
        if (SystemError error = open_current(source.path, index, number)) {
          if (!consumer_.directory_missing(source.path, error)) return false;
          continue;
        }
        const size_t first = frame.selected.entries.size();
        selection =
            select_entries(request_, source, *current_.get(), number, frame.selected, looks_ ? &*looks_ : nullptr);
        if (read_ahead_) read_ahead_->expect(source, frame.position, frame.selected, first);
      }
      for (unsigned i = 0; i < selection.excluded; ++i) consumer_.entry_excluded();
      if (!selection.matched_any && !consumer_.nothing_matches(source.pattern, source.path)) return false;
    }
    if (request_.in_key_order) {
      // Keys are lowercased paths; stable: equal keys stay in walk order, source by source.
      const PathOrder order{true};
      const char separator = separator_of(request_.style);
      std::stable_sort(frame.selected.entries.begin(), frame.selected.entries.end(),
                       [&](const SelectedEntry& a, const SelectedEntry& b) {
                         return order.compare_entries(frame.selected.name_of(a), is_directory(a.kind),
                                                      frame.selected.name_of(b), is_directory(b.kind), separator) < 0;
                       });
    }
    return true;
  }

  // Frames may move when a new one is pushed: `frame` is not used after
  // enter(). In key order, the directories that follow with the same name
  // but for case are entered with it, as one.
  bool handle_directory(Frame& frame, const SelectedEntry& entry) {
    std::vector<WalkPlace> sources;
    if (std::optional<WalkPlace> source = entered(frame, entry)) sources.push_back(std::move(*source));
    while (request_.in_key_order && frame.next < frame.selected.entries.size() &&
           is_directory(frame.selected.entries[frame.next].kind) &&
           ascii_equal_ignoring_case(frame.selected.name_of(frame.selected.entries[frame.next]),
                                     frame.selected.name_of(entry))) {
      if (std::optional<WalkPlace> source = entered(frame, frame.selected.entries[frame.next]))
        sources.push_back(std::move(*source));
      ++frame.next;
    }
    if (sources.empty()) return true;
    // Only reading ahead needs to know where the walk is.
    WalkPosition position;
    if (read_ahead_) {
      position = frame.position;
      position.push_back(frame.entered++);
    }
    return enter(std::move(sources), std::move(position));
  }

  // The directory that `entry` names as the walk enters it, or nothing when it is not entered.
  std::optional<WalkPlace> entered(const Frame& frame, const SelectedEntry& entry) const {
    return sub_directory_place(request_, frame.sources[entry.source], frame.selected.name_of(entry), entry);
  }

  bool handle_file(const Frame& frame, const SelectedEntry& entry) {
    const size_t frame_index = frames_.size() - 1;
    const WalkPlace& source = frame.sources[entry.source];
    // Back from a sub-directory, or on to another of the frame's directories,
    // the file's directory is opened again; where that fails its files are
    // opened by their full paths.
    if (current_frame_ != frame_index || current_source_ != entry.source)
      open_current(source.path, frame_index, entry.source);
    return consumer_.take_file({source.path, frame.selected.name_of(entry), source.start_length, current_.shared(),
                                entry.kind, entry.stamp, entry.stamp_known});
  }

  SystemError open_current(const std::string& path, size_t frame, size_t source) {
    current_frame_ = SIZE_MAX;
    if (SystemError error = current_.open(path, request_.directory_reserve)) return error;
    current_frame_ = frame;
    current_source_ = source;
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
  // The one directory the walk holds open, and which frame and source it
  // belongs to. A consumer may keep it open longer through the records it was handed.
  KeptDirectory current_;
  size_t current_frame_ = SIZE_MAX;
  size_t current_source_ = 0;
};

}  // namespace

bool walk_directory(const WalkRequest& request, WalkConsumer& consumer) { return Walk(request, consumer).run(); }
