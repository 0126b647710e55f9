#include "walk/walk_directory.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "support/ascii_case.h"
#include "support/path.h"
#include "walk/kept_directory.h"
#include "match/wildcard.h"

namespace {

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool is_directory(EntryKind kind) { return kind == EntryKind::directory || kind == EntryKind::directory_link; }

/// One entry waiting to be handled; its name lies in the frame's name buffer.
struct PendingEntry {
  size_t name_offset;
  size_t name_length;
  EntryKind kind;
  StampKnown stamp_known;
  FileStamp stamp;
  std::optional<uint64_t> file_system;  ///< of a directory, when the walk stays on one
};

/// Where the walk in effect starts: the request's directory, or the directory
/// that the argument names in it.
struct Start {
  size_t path_length = 0;  ///< of that directory's path: relative paths begin after it
  std::optional<uint64_t> file_system;  ///< its file system, to stay on, when known
};

/// A directory whose entries have been read and are being handled.
struct Frame {
  std::string path;
  std::string pattern;
  bool is_argument;  ///< the directory the path argument named
  Start start;
  std::string names;
  std::vector<PendingEntry> entries;
  size_t next = 0;

  std::string_view name_of(const PendingEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_length);
  }
};

/// Collects the entries of a directory that match the frame's pattern and
/// are not excluded.
class EntryCollector : public EntryVisitor {
 public:
  EntryCollector(Frame& frame, const WalkRequest& request, const Directory& directory, WalkConsumer& consumer)
      : frame_(frame),
        request_(request),
        directory_(directory),
        consumer_(consumer),
        relative_directory_(std::string_view(frame.path).substr(frame.start.path_length)) {}

  bool wants_file_stamps() const override { return request_.stamps_when_listed; }

  bool wants(std::string_view name) override {
    if (!wildcard_match(frame_.pattern, name)) return false;
    // An excluded entry still matched: a directory left empty by exclusions
    // is not one where nothing matches.
    matched_any_ = true;
    // Names that begin with a dot, "." and ".." among them, are never listed or entered.
    if (name[0] == '.') return false;
    if (!request_.exclusions.excludes(relative_directory_, name)) return true;
    consumer_.entry_excluded();
    return false;
  }

  bool take(const DirectoryEntry& entry) override {
    PendingEntry pending{frame_.names.size(), entry.name.size(), entry.kind, entry.stamp_known, entry.stamp, {}};
    if (request_.one_file_system && is_directory(entry.kind)) {
      // Unknown, it is entered as without the option, and fails there if it must.
      uint64_t file_system;
      if (entry_file_system(directory_, entry.name, file_system) == 0) pending.file_system = file_system;
    }
    frame_.entries.push_back(pending);
    frame_.names.append(entry.name);
    return true;
  }

  bool matched_any() const { return matched_any_; }

 private:
  Frame& frame_;
  const WalkRequest& request_;
  const Directory& directory_;
  WalkConsumer& consumer_;
  std::string_view relative_directory_;
  bool matched_any_ = false;
};

class Walk {
 public:
  Walk(const WalkRequest& request, WalkConsumer& consumer) : request_(request), consumer_(consumer) {}

  bool run() {
    if (!enter(request_.directory, request_.pattern, true, {request_.directory.size(), {}})) return false;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.entries.size()) {
        if (current_frame_ == frames_.size() - 1) close_current();
        frames_.pop_back();
        continue;
      }
      const PendingEntry& entry = frame.entries[frame.next++];
      bool go_on = is_directory(entry.kind) ? handle_directory(frame, entry) : handle_file(frame, entry);
      if (!go_on) return false;
    }
    return true;
  }

 private:
  // Reads the entries of the directory at `path` into a new frame, which
  // keeps the directory open for the files among them. The argument's
  // directory finds out its own file system.
  bool enter(const std::string& path, const std::string& pattern, bool is_argument, Start start) {
    if (SystemError error = open_current(path, frames_.size())) return consumer_.directory_missing(path, error);
    if (is_argument && request_.one_file_system) {
      uint64_t own;
      if (entry_file_system(*current_.get(), ".", own) == 0) start.file_system = own;
    }
    frames_.push_back({path, pattern, is_argument, start, {}, {}, 0});
    Frame& frame = frames_.back();
    EntryCollector collector(frame, request_, *current_.get(), consumer_);
    // An error part-way ends the directory's entries, as their end does.
    read_directory(*current_.get(), collector);
    if (!collector.matched_any()) return consumer_.nothing_matches(pattern, path);
    return true;
  }

  // Frames may move when a new one is pushed: `frame` is not used after enter().
  bool handle_directory(const Frame& frame, const PendingEntry& entry) {
    std::string_view name = frame.name_of(entry);
    // A plain pattern that equals a directory's name lists all of that directory.
    const bool named = !has_wildcards(frame.pattern) && ascii_equal_ignoring_case(name, frame.pattern);
    // Links met in the walk are neither entered nor listed, so no walk loops;
    // one that the path argument names is entered like the directory it leads to.
    if (entry.kind == EntryKind::directory_link && !(frame.is_argument && named)) return true;
    if (!request_.recurse) return true;
    std::string path = frame.path;
    path.append(name);
    path += separator_of(request_.style);
    Start start = frame.start;
    // A directory the argument names is where the walk in effect starts.
    if (frame.is_argument && named) {
      start = {path.size(), entry.file_system};
    } else if (entry.file_system && start.file_system && *start.file_system != *entry.file_system) {
      return true;
    }
    std::string pattern = request_.pattern_selects_directories || named ? std::string("*.*") : frame.pattern;
    return enter(path, pattern, false, start);
  }

  bool handle_file(const Frame& frame, const PendingEntry& entry) {
    const size_t frame_index = frames_.size() - 1;
    // Back from a sub-directory, the directory is opened again for its
    // remaining files; where that fails they are opened by their full paths.
    if (current_frame_ != frame_index) open_current(frame.path, frame_index);
    std::shared_ptr<Directory> directory = current_.may_be_kept() ? current_.get() : nullptr;
    return consumer_.take_file({frame.path, frame.name_of(entry), frame.start.path_length, std::move(directory),
                                entry.kind, entry.stamp, entry.stamp_known});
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

bool walk_directory(const WalkRequest& request, WalkConsumer& consumer) {
  WalkRequest effective = request;
  if (effective.pattern.empty() || effective.pattern[0] == '.') effective.pattern = "*.*";
  return Walk(effective, consumer).run();
}
