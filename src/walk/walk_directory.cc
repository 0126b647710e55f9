#include "walk/walk_directory.h"

#include <algorithm>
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
  size_t source = 0;                    ///< which of the frame's directories holds it
};

/// Where the walk in effect starts: the request's directory, or the directory
/// that the argument names in it.
struct Start {
  size_t path_length = 0;  ///< of that directory's path: relative paths begin after it
  std::optional<uint64_t> file_system;  ///< its file system, to stay on, when known
};

/// One directory of a frame, as walked.
struct Source {
  std::string path;
  std::string pattern;
  bool is_argument;  ///< the directory the path argument named
  Start start;
};

/// A directory whose entries have been read and are being handled. Walked in
/// key order, the sibling directories whose names differ only in case are one
/// frame with a source each, in walk order; otherwise a frame has one source.
struct Frame {
  std::vector<Source> sources;
  std::string names;
  std::vector<PendingEntry> entries;
  size_t next = 0;

  std::string_view name_of(const PendingEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_length);
  }
};

/// Collects the entries of one of the frame's directories that match its
/// pattern and are not excluded.
class EntryCollector : public EntryVisitor {
 public:
  EntryCollector(Frame& frame, size_t source, const WalkRequest& request, const Directory& directory,
                 WalkConsumer& consumer)
      : frame_(frame),
        source_(source),
        pattern_(frame.sources[source].pattern),
        request_(request),
        directory_(directory),
        consumer_(consumer),
        relative_directory_(
            std::string_view(frame.sources[source].path).substr(frame.sources[source].start.path_length)) {}

  bool wants_file_stamps() const override { return request_.stamps_when_listed; }

  bool wants(std::string_view name) override {
    if (!wildcard_match(pattern_, name)) return false;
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
    PendingEntry pending{frame_.names.size(), entry.name.size(), entry.kind, entry.stamp_known, entry.stamp, {},
                         source_};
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
  size_t source_;
  const std::string& pattern_;
  const WalkRequest& request_;
  const Directory& directory_;
  WalkConsumer& consumer_;
  std::string_view relative_directory_;
  bool matched_any_ = false;
};

// Whether the entry named `a` comes before the one named `b` in key order:
// names lowercased, a directory's as if followed by the separator, which is
// where its files' paths go on.
bool comes_before(std::string_view a, bool a_is_directory, std::string_view b, bool b_is_directory,
                  char separator) {
  const size_t a_length = a.size() + a_is_directory;
  const size_t b_length = b.size() + b_is_directory;
  for (size_t i = 0; i < a_length && i < b_length; ++i) {
    const auto a_byte = static_cast<unsigned char>(i < a.size() ? ascii_lower(a[i]) : separator);
    const auto b_byte = static_cast<unsigned char>(i < b.size() ? ascii_lower(b[i]) : separator);
    if (a_byte != b_byte) return a_byte < b_byte;
  }
  return a_length < b_length;
}

class Walk {
 public:
  Walk(const WalkRequest& request, WalkConsumer& consumer) : request_(request), consumer_(consumer) {}

  bool run() {
    std::vector<Source> argument{{request_.directory, request_.pattern, true, {request_.directory.size(), {}}}};
    if (!enter(std::move(argument))) return false;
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
  // Reads the entries of the directories of `sources` into a new frame, which
  // keeps one of them open at a time for the files among them. The argument's
  // directory finds out its own file system.
  bool enter(std::vector<Source> sources) {
    frames_.push_back({std::move(sources), {}, {}, 0});
    const size_t index = frames_.size() - 1;
    Frame& frame = frames_.back();
    for (size_t number = 0; number < frame.sources.size(); ++number) {
      Source& source = frame.sources[number];
      if (SystemError error = open_current(source.path, index, number)) {
        if (!consumer_.directory_missing(source.path, error)) return false;
        continue;
      }
      if (source.is_argument && request_.one_file_system) {
        uint64_t own;
        if (entry_file_system(*current_.get(), ".", own) == 0) source.start.file_system = own;
      }
      EntryCollector collector(frame, number, request_, *current_.get(), consumer_);
      // An error part-way ends the directory's entries, as their end does.
      read_directory(*current_.get(), collector);
      if (!collector.matched_any() && !consumer_.nothing_matches(source.pattern, source.path)) return false;
    }
    if (request_.in_key_order) {
      // Stable: equal keys stay in walk order, source by source.
      const char separator = separator_of(request_.style);
      std::stable_sort(frame.entries.begin(), frame.entries.end(),
                       [&frame, separator](const PendingEntry& a, const PendingEntry& b) {
                         return comes_before(frame.name_of(a), is_directory(a.kind), frame.name_of(b),
                                             is_directory(b.kind), separator);
                       });
    }
    return true;
  }

  // Frames may move when a new one is pushed: `frame` is not used after
  // enter(). In key order, the directories that follow with the same name
  // but for case are entered with it, as one.
  bool handle_directory(Frame& frame, const PendingEntry& entry) {
    std::vector<Source> sources;
    if (std::optional<Source> source = entered(frame, entry)) sources.push_back(std::move(*source));
    while (request_.in_key_order && frame.next < frame.entries.size() &&
           is_directory(frame.entries[frame.next].kind) &&
           ascii_equal_ignoring_case(frame.name_of(frame.entries[frame.next]), frame.name_of(entry))) {
      if (std::optional<Source> source = entered(frame, frame.entries[frame.next])) sources.push_back(std::move(*source));
      ++frame.next;
    }
    return sources.empty() || enter(std::move(sources));
  }

  // The directory that `entry` names as the walk enters it, or nothing when it is not entered.
  std::optional<Source> entered(const Frame& frame, const PendingEntry& entry) const {
    const Source& parent = frame.sources[entry.source];
    std::string_view name = frame.name_of(entry);
    // A plain pattern that equals a directory's name lists all of that directory.
    const bool named = !has_wildcards(parent.pattern) && ascii_equal_ignoring_case(name, parent.pattern);
    // Links met in the walk are neither entered nor listed, so no walk loops;
    // one that the path argument names is entered like the directory it leads to.
    if (entry.kind == EntryKind::directory_link && !(parent.is_argument && named)) return std::nullopt;
    if (!request_.recurse) return std::nullopt;
    std::string path = parent.path;
    path.append(name);
    path += separator_of(request_.style);
    Start start = parent.start;
    // A directory the argument names is where the walk in effect starts.
    if (parent.is_argument && named) {
      start = {path.size(), entry.file_system};
    } else if (entry.file_system && start.file_system && *start.file_system != *entry.file_system) {
      return std::nullopt;
    }
    std::string pattern = request_.pattern_selects_directories || named ? std::string("*.*") : parent.pattern;
    return Source{std::move(path), std::move(pattern), false, start};
  }

  bool handle_file(const Frame& frame, const PendingEntry& entry) {
    const size_t frame_index = frames_.size() - 1;
    const Source& source = frame.sources[entry.source];
    // Back from a sub-directory, or on to another of the frame's directories,
    // the file's directory is opened again; where that fails its files are
    // opened by their full paths.
    if (current_frame_ != frame_index || current_source_ != entry.source)
      open_current(source.path, frame_index, entry.source);
    std::shared_ptr<Directory> directory = current_.may_be_kept() ? current_.get() : nullptr;
    return consumer_.take_file({source.path, frame.name_of(entry), source.start.path_length, std::move(directory),
                                entry.kind, entry.stamp, entry.stamp_known});
  }

  SystemError open_current(const std::string& path, size_t frame, size_t source) {
    current_frame_ = SIZE_MAX;
    SystemError error = current_.open(path);
    // Descriptors are no fault of the directory's: what the consumer holds is freed first.
    while (error != 0 && is_out_of_descriptors(error) && consumer_.free_descriptors()) error = current_.open(path);
    if (error != 0) return error;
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
  std::vector<Frame> frames_;
  // The one directory the walk holds open, and which frame and source it
  // belongs to. A consumer may keep it open longer through the records it was handed.
  KeptDirectory current_;
  size_t current_frame_ = SIZE_MAX;
  size_t current_source_ = 0;
};

}  // namespace

bool walk_directory(const WalkRequest& request, WalkConsumer& consumer) {
  WalkRequest effective = request;
  if (effective.pattern.empty() || effective.pattern[0] == '.') effective.pattern = "*.*";
  return Walk(effective, consumer).run();
}
