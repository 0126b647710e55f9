#include "modes/compare.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "support/ascii_case.h"
#include "format/escaped_line.h"
#include "format/read_failure.h"
#include "modes/moves.h"
#include "parallel/ordered_checksums.h"
#include "support/path.h"
#include "walk/folder_of_paths.h"

namespace {

/// One file a walk selected, by its path below the walk's top directory.
struct TreeFile {
  std::string path;
  EntryKind kind;
  FileStamp stamp;
  StampKnown stamp_known;
};

/// How paths of one style compare: byte by byte, or ignoring case as Windows does.
struct PathOrder {
  bool fold_case;

  int compare(std::string_view a, std::string_view b) const {
    if (!fold_case) return a.compare(b);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      unsigned char x = static_cast<unsigned char>(ascii_lower(a[i]));
      unsigned char y = static_cast<unsigned char>(ascii_lower(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  bool begins_with(std::string_view path, std::string_view prefix) const {
    return path.size() >= prefix.size() && compare(path.substr(0, prefix.size()), prefix) == 0;
  }
};

/// Collects the files of one walk and the directories it could not open.
class TreeCollector final : public WalkConsumer {
 public:
  explicit TreeCollector(std::string_view top) : top_(top) {}

  bool take_file(const FileRecord& record) override {
    std::string path(record.directory_path.substr(top_.size()));
    path.append(record.name);
    files.push_back({std::move(path), record.kind, record.stamp, record.stamp_known});
    return true;
  }
  bool directory_missing(std::string_view directory, SystemError) override {
    unreadable_directories.emplace_back(directory.substr(std::min(top_.size(), directory.size())));
    return true;
  }
  bool nothing_matches(std::string_view pattern, std::string_view directory) override {
    // A plain name that no entry of the top directory has names nothing there.
    if (directory.size() == top_.size() && pattern.find_first_of("*?") == std::string_view::npos)
      names_nothing = true;
    return true;
  }

  std::vector<TreeFile> files;
  bool names_nothing = false;
  std::vector<std::string> unreadable_directories;  ///< relative, ending in a separator ("" for the top)

 private:
  std::string_view top_;
};

enum class Side { a, b };

enum class EventKind { pair, only, moved, file_vs_directory, unreadable_directory };

/// One line of the report, or a pair of files that may give one.
struct Event {
  std::string_view path;
  EventKind kind;
  Side side = Side::a;  ///< for `only` and `unreadable_directory`: where; for file_vs_directory: the file's side
  const TreeFile* a = nullptr;  ///< for `only`, the file on its side
  const TreeFile* b = nullptr;
};

/// One side of the comparison: its walk and what it found, in path order.
struct Tree {
  const WalkRequest& request;
  TreeCollector found;
  // Directories, ending in a separator, that one line of this side's stands
  // for: what the other side holds below them is not listed file by file.
  std::vector<std::string> covered;
  // Files in path order mostly come folder after folder.
  FolderOfPaths folders;

  explicit Tree(const WalkRequest& walk)
      : request(walk), found(walk.directory), folders(walk.style) {}

  std::string full_path(std::string_view relative) const { return request.directory + std::string(relative); }

  // Whether `path` is a directory on this side: one the walk went through or
  // could not open, or one it was not asked to enter.
  bool has_directory(const std::string& path, char separator, const PathOrder& order) const {
    const std::string inside = path + separator;
    auto next = std::lower_bound(found.files.begin(), found.files.end(), inside,
                                 [&](const TreeFile& file, const std::string& key) { return order.compare(file.path, key) < 0; });
    if (next != found.files.end() && order.begins_with(next->path, inside)) return true;
    for (const std::string& directory : found.unreadable_directories)
      if (order.compare(directory, inside) == 0) return true;
    Directory* handle = nullptr;
    if (open_directory(full_path(inside), handle) != 0) return false;
    close_directory(handle);
    return true;
  }
  bool is_covered(std::string_view path, const PathOrder& order) const {
    for (const std::string& directory : covered)
      if (order.begins_with(path, directory)) return true;
    return false;
  }
};

// "differs: A CRC SIZE, B CRC SIZE   " with the CRCs not read as dashes.
std::string differs(const char* crc_a, uint64_t size_a, const char* crc_b, uint64_t size_b) {
  char text[128];
  std::snprintf(text, sizeof text, "differs: A %s %" PRIu64 ", B %s %" PRIu64 "   ", crc_a, size_a, crc_b, size_b);
  return text;
}

std::string hex(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08" PRIx32, crc);
  return text;
}

class TreeCompare {
  // Takes the outcomes of the files of one side of the pairs.
  class SideOutcomes final : public OutcomeHandler {
   public:
    SideOutcomes(TreeCompare& compare, Side side) : compare_(compare), side_(side) {}
    bool take_outcome(const FileJob& job, const ChecksumResult& result) override {
      return compare_.take_outcome(side_, job.item, result);
    }

   private:
    TreeCompare& compare_;
    Side side_;
  };

 public:
  TreeCompare(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
              OrderedChecksums& checksums, const Shard& shard)
      : a_(a), b_(b), mode_(mode), out_(out), checksums_(checksums), walk_at_once_(checksums.threads() > 1),
        shard_(shard), order_{a.style == PathStyle::windows}, separator_(separator_of(a.style)) {}

  CompareTally run() {
    if (!top_opens(a_) || !top_opens(b_)) return tally_;
    if (walk_at_once_) {
      // B's walk owns its side until it is joined; what stopped it is passed on here.
      std::exception_ptr failure_in_b;
      {
        std::jthread walk_b([&] {
          try {
            collect(b_);
          } catch (...) {
            failure_in_b = std::current_exception();
          }
        });
        collect(a_);
      }
      if (failure_in_b) std::rethrow_exception(failure_in_b);
    } else {
      collect(a_);
      collect(b_);
    }
    for (const Tree* tree : {&a_, &b_}) {
      if (!tree->found.names_nothing) continue;
      write_error(name_line("verlix: can't find ", tree->full_path(tree->request.pattern), ""));
      tally_.not_found = true;
      return tally_;
    }
    std::vector<Event> events = pair_files();
    find_moves(events);
    for (const Event& event : events) {
      if (out_.failed()) break;
      report(event);
    }
    checksums_.finish();
    out_.clear_progress();
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "compared %" PRIu64 " files: %" PRIu64 " differ, %" PRIu64 " only in A, %" PRIu64
                  " only in B, %" PRIu64 " moved, %" PRIu64 " errors\n",
                  tally_.compared, tally_.differ, tally_.only_in_a, tally_.only_in_b, tally_.moved, tally_.errors);
    out_.write(summary);
    return tally_;
  }

 private:
  // A side whose directory can't be opened is not compared: said on standard error.
  bool top_opens(const Tree& tree) {
    Directory* handle = nullptr;
    if (SystemError error = open_directory(tree.request.directory, handle)) {
      write_error(name_line("verlix: can't find the directory ", tree.request.directory, ": " + describe_error(error)));
      tally_.not_found = true;
      return false;
    }
    close_directory(handle);
    return true;
  }

  void write_error(const std::string& text) { out_.write_error(text); }

  // Walks the tree and puts its files in path order.
  void collect(Tree& tree) const {
    walk_directory(tree.request, tree.found);
    std::stable_sort(tree.found.files.begin(), tree.found.files.end(),
                     [&](const TreeFile& x, const TreeFile& y) { return order_.compare(x.path, y.path) < 0; });
  }

  Tree& side(Side which) { return which == Side::a ? a_ : b_; }
  Tree& other(Side which) { return which == Side::a ? b_ : a_; }

  // Merges the two sorted lists into events in path order. A file facing a
  // directory, and a directory that can't be read, stand for everything the
  // other side holds below that path.
  std::vector<Event> pair_files() {
    std::vector<Event> events;
    const std::vector<TreeFile>& in_a = a_.found.files;
    const std::vector<TreeFile>& in_b = b_.found.files;
    size_t i = 0, j = 0;
    while (i < in_a.size() || j < in_b.size()) {
      int order = i == in_a.size() ? 1 : j == in_b.size() ? -1 : order_.compare(in_a[i].path, in_b[j].path);
      if (order == 0) {
        events.push_back({in_a[i].path, EventKind::pair, Side::a, &in_a[i], &in_b[j]});
        ++i, ++j;
      } else if (order < 0) {
        events.push_back(only(Side::a, in_a[i++]));
      } else {
        events.push_back(only(Side::b, in_b[j++]));
      }
    }
    for (Side which : {Side::a, Side::b}) {
      for (const std::string& directory : side(which).found.unreadable_directories) {
        events.push_back({directory, EventKind::unreadable_directory, which});
        side(which).covered.push_back(directory);
      }
    }
    std::erase_if(events, [&](const Event& event) {
      return event.kind == EventKind::only && other(event.side).is_covered(event.path, order_);
    });
    // Every shard sees the whole trees, so each decides each line as one run would.
    std::erase_if(events, [&](const Event& event) {
      return event.kind == EventKind::unreadable_directory ? !shard_.prints_messages()
                                                           : !shard_.holds(event.path, a_.request.style);
    });
    std::stable_sort(events.begin(), events.end(),
                     [&](const Event& x, const Event& y) { return order_.compare(x.path, y.path) < 0; });
    return events;
  }

  // A file only in A and a file only in B of the same size and CRC are one
  // file moved: A's event becomes the move, B's goes. Only regular files of
  // a size the other side has among such files are read for it.
  void find_moves(std::vector<Event>& events) {
    std::unordered_set<uint64_t> sizes[2];
    const auto is_candidate = [](const Event& event) { return event.kind == EventKind::only && event.a->kind == EntryKind::file; };
    for (const Event& event : events)
      if (is_candidate(event)) sizes[event.side == Side::a ? 0 : 1].insert(event.a->stamp.size);
    std::vector<MoveEnd> ends[2];
    std::vector<size_t> event_of[2];  ///< beside ends: the index of each end's event
    for (size_t index = 0; index < events.size(); ++index) {
      const Event& event = events[index];
      const int own = event.side == Side::a ? 0 : 1;
      if (!is_candidate(event) || !sizes[1 - own].contains(event.a->stamp.size)) continue;
      FileToRead file;
      fill_file(side(event.side), *event.a, file);
      checksums_.submit(std::move(file), mode_, [&, index, own](const ChecksumResult& result) {
        out_.file_done(events[index].path, result.size);
        if (result.outcome == CHECKSUM_OPEN_FAILED) return true;
        const bool read = result.outcome == CHECKSUM_OK;
        ends[own].push_back({events[index].path, read ? result.crc : 0, read ? result.size : 0, true});
        event_of[own].push_back(index);
        return true;
      });
    }
    checksums_.finish();
    for (auto [in_a, in_b] : pair_moves(ends[0], ends[1])) {
      Event& move = events[event_of[0][in_a]];
      Event& arrival = events[event_of[1][in_b]];
      move.kind = EventKind::moved;
      move.b = arrival.a;
      arrival.a = nullptr;
    }
    std::erase_if(events, [](const Event& event) { return event.kind == EventKind::only && event.a == nullptr; });
  }

  Event only(Side which, const TreeFile& file) {
    Tree& facing = other(which);
    if (!facing.has_directory(file.path, separator_, order_)) return {file.path, EventKind::only, which, &file};
    // The directory's files are not listed one by one.
    side(which).covered.push_back(file.path + separator_);
    return {file.path, EventKind::file_vs_directory, which, &file};
  }

  void report(const Event& event) {
    switch (event.kind) {
      case EventKind::pair: return compare_pair(*event.a, *event.b);
      case EventKind::only:
        ++(event.side == Side::a ? tally_.only_in_a : tally_.only_in_b);
        return queue_line(event.side == Side::a ? "only in A   " : "only in B   ", event.path);
      case EventKind::moved:
        ++tally_.moved;
        return queue_text(two_name_line("moved   ", event.a->path, " -> ", event.b->path));
      case EventKind::file_vs_directory:
        ++tally_.differ;
        return queue_line(event.side == Side::a ? "file in A, directory in B   " : "directory in A, file in B   ",
                          event.path);
      case EventKind::unreadable_directory:
        ++tally_.errors;
        return queue_line(event.side == Side::a ? "unreadable directory in A   " : "unreadable directory in B   ",
                          side(event.side).full_path(event.path));
    }
  }

  // The two files are two jobs, so both trees are read at once; the outcome
  // of A's waits for B's, which comes right after it. A pair goes by A's path.
  void compare_pair(const TreeFile& a, const TreeFile& b) {
    ++tally_.compared;
    // A FIFO, socket or device is never read: against a regular file it
    // differs in kind, against another such file nothing tells them apart.
    if (a.kind == EntryKind::special || b.kind == EntryKind::special) {
      if (a.kind == b.kind) return;
      if (a.kind == EntryKind::file || b.kind == EntryKind::file) {
        ++tally_.differ;
        return queue_line(a.kind == EntryKind::file ? "file in A, special file in B   " : "special file in A, file in B   ",
                          a.path);
      }
    }
    const bool both_files = a.kind == EntryKind::file && b.kind == EntryKind::file;
    if (both_files && a.stamp.size != b.stamp.size) {
      ++tally_.differ;
      return queue_line(differs("--------", a.stamp.size, "--------", b.stamp.size), a.path);
    }
    if (both_files && a.stamp.size == 0) return;
    const size_t pair = static_cast<size_t>(&a - a_.found.files.data());
    queue_file(a_, a, outcomes_in_a_, pair);
    queue_file(b_, b, outcomes_in_b_, pair);
  }

  // Queues the file of one side of the pair whose file in A is a_.found.files[pair].
  void queue_file(Tree& tree, const TreeFile& file, OutcomeHandler& handler, size_t pair) {
    FileJob& job = checksums_.new_job();
    fill_file(tree, file, job.file);
    job.mode = mode_;
    job.handler = &handler;
    job.item = pair;
    checksums_.submit_job();
  }

  // `file` of `tree` to be read, opened in its folder where the folder is kept.
  static void fill_file(Tree& tree, const TreeFile& file, FileToRead& read) {
    read.path.assign(tree.request.directory).append(file.path);
    read.kind = file.kind;
    read.stamp = file.stamp;
    read.stamp_known = file.stamp_known;
    tree.folders.place(read.path, read.directory, read.name_start);
  }

  // A's outcome waits for B's, which comes right after it.
  bool take_outcome(Side which, size_t pair, const ChecksumResult& result) {
    const std::string& path = a_.found.files[pair].path;
    out_.file_done(path, result.size);
    if (which == Side::a) {
      outcome_in_a_ = result;
      return true;
    }
    report_pair(path, outcome_in_a_, result);
    return !out_.failed();
  }

  void report_pair(const std::string& path, ChecksumResult result_a, ChecksumResult result_b) {
    bool readable = true;
    for (auto [result, label] : {std::pair{&result_a, "unreadable in A ("}, std::pair{&result_b, "unreadable in B ("}}) {
      if (result->outcome != CHECKSUM_OPEN_FAILED) continue;
      readable = false;
      ++tally_.errors;
      print_line(label + read_failure_text(*result, FailureWording::reason) + ")   ", path);
    }
    if (!readable) return;
    // An empty file has the CRC 0.
    if (result_a.outcome != CHECKSUM_OK) result_a.crc = 0, result_a.size = 0;
    if (result_b.outcome != CHECKSUM_OK) result_b.crc = 0, result_b.size = 0;
    if (result_a.crc == result_b.crc && result_a.size == result_b.size) return;
    ++tally_.differ;
    print_line(differs(hex(result_a.crc).c_str(), result_a.size, hex(result_b.crc).c_str(), result_b.size), path);
  }

  // Prints the line in its turn among those of the pairs still being read.
  void queue_line(const std::string& before, std::string_view path) { queue_text(name_line(before, path, "")); }
  void queue_text(std::string line) {
    checksums_.submit_action([this, line = std::move(line)] {
      out_.write(line);
      return !out_.failed();
    });
  }
  // Prints the line now: for a pair, in its turn.
  void print_line(const std::string& before, std::string_view path) { out_.write(name_line(before, path, "")); }

  Tree a_;
  Tree b_;
  ChecksumMode mode_;
  OutputStream& out_;
  OrderedChecksums& checksums_;
  bool walk_at_once_;  ///< with threads to spare, the two trees are walked at once as well
  Shard shard_;
  PathOrder order_;
  char separator_;
  CompareTally tally_;
  ChecksumResult outcome_in_a_;  ///< of the pair whose file in B is still to come
  SideOutcomes outcomes_in_a_{*this, Side::a};
  SideOutcomes outcomes_in_b_{*this, Side::b};
};

}  // namespace

CompareTally compare_trees(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
                           OrderedChecksums& checksums, const Shard& shard) {
  return TreeCompare(a, b, mode, out, checksums, shard).run();
}
