#include "modes/compare.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "format/check_lines.h"
#include "format/compare_lines.h"
#include "modes/moves.h"
#include "parallel/job_ring.h"
#include "parallel/ordered_checksums.h"
#include "parallel/thread_count.h"
#include "support/path.h"
#include "support/path_order.h"
#include "walk/folder_of_paths.h"
#include "walk/walk_ahead.h"

namespace {

// Directories each tree's walk reads ahead of the pairing, with threads to
// spare: enough to keep the pairing fed, few enough to hold little memory.
constexpr size_t DIRECTORIES_AHEAD = 8;

constexpr size_t A = 0;
constexpr size_t B = 1;
constexpr size_t other(size_t side) { return 1 - side; }

using Entry = OrderedDirectory::Entry;

/// One directory being paired, from the trees that have it.
struct Level {
  std::shared_ptr<const OrderedDirectory> in[2];  ///< null on a side that has no such directory
  size_t next[2] = {0, 0};                        ///< the next entry of each side to pair
  /// Where a side has a file or an unreadable directory in this directory's
  /// place: one line of its stands for all that the other side holds here,
  /// so the other side's files are not listed one by one.
  bool covers[2] = {false, false};
  /// Names of this directory's files, on each side, that face a directory
  /// on the other side: that side covers what the other holds below them.
  std::vector<std::string> facing[2];

  const Entry* next_entry(size_t side) const {
    return in[side] && next[side] < in[side]->entries.size() ? &in[side]->entries[next[side]] : nullptr;
  }
};

/// A file only in one tree: its line waits until the moves are known.
struct Unpaired {
  size_t side;
  std::string path;  ///< below the side's top directory
  EntryKind kind;
  FileStamp stamp;
  StampKnown stamp_known;
  std::optional<size_t> moved_to;  ///< for a file in A: the file in B it moved to
  bool arrived = false;            ///< a file in B that a file in A moved to
};

class TreeCompare {
  // Takes the outcomes of the files of one side of the pairs.
  class SideOutcomes final : public OutcomeHandler {
   public:
    SideOutcomes(TreeCompare& compare, size_t side) : compare_(compare), side_(side) {}
    bool take_outcome(uint64_t number, const FileJob&, const ChecksumResult& result) override {
      return compare_.take_outcome(side_, compare_.pair_paths_[number], result);
    }

   private:
    TreeCompare& compare_;
    size_t side_;
  };

 public:
  TreeCompare(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
              OrderedChecksums& checksums, const Shard& shard)
      : requests_{&a, &b},
        mode_(mode),
        out_(out),
        checksums_(checksums),
        ahead_(checksums.threads() > 1 ? DIRECTORIES_AHEAD : 0),
        shard_(shard),
        order_{a.style == PathStyle::windows},
        separator_(separator_of(a.style)),
        folders_{FolderOfPaths(a.style, a.descriptors), FolderOfPaths(b.style, b.descriptors)},
        pair_paths_(checksums) {}

  CompareTally run() {
    if (!top_opens(A) || !top_opens(B)) return tally_;
    // Both trees are walked in step, a directory at a time, each in path
    // order; a pair is read as soon as both its files are known.
    for (size_t side : {A, B}) walks_[side].emplace(*requests_[side], order_, ahead_);
    Level top;
    for (size_t side : {A, B}) top.in[side] = walks_[side]->next();
    for (size_t side : {A, B}) {
      if (!names_nothing(side, *top.in[side])) continue;
      write_error(nothing_found_line(requests_[side]->directory + requests_[side]->pattern));
      tally_.not_found = true;
      return tally_;
    }
    enter(std::move(top));
    pair_levels();
    checksums_.finish();
    if (!out_.failed()) find_moves();
    write_held();
    out_.clear_progress();
    out_.write(compare_summary_line({.compared = tally_.compared,
                                     .differ = tally_.differ,
                                     .only_in_a = tally_.only_in_a,
                                     .only_in_b = tally_.only_in_b,
                                     .moved = tally_.moved,
                                     .errors = tally_.errors}));
    return tally_;
  }

 private:
  // A side whose directory can't be opened is not compared: said on standard error.
  bool top_opens(size_t side) {
    Directory* handle = nullptr;
    const std::string& directory = requests_[side]->directory;
    const ReservedDescriptor descriptor(requests_[side]->directory_reserve);
    if (SystemError error = open_directory(directory, handle)) {
      write_error(missing_directory_line(directory, describe_error(error)));
      tally_.not_found = true;
      return false;
    }
    close_directory(handle);
    return true;
  }

  // A plain name that no entry of the top directory has names nothing there.
  bool names_nothing(size_t side, const OrderedDirectory& top) const {
    const std::string pattern = starting_place(*requests_[side]).pattern;
    return !top.sources.front().unreadable && !top.matched_any && pattern.find_first_of("*?") == std::string::npos;
  }

  void write_error(const std::string& text) { out_.write_error(text); }

  std::string relative_path(const OrderedDirectory& directory, const Entry& entry) const {
    std::string path = directory.sources[entry.source].path;
    path.append(directory.name_of(entry));
    return path;
  }

  // Merges the entries of each directory of both trees in path order. Where
  // both sides have a sub-directory, or one side alone, the walk goes into it
  // where its entry comes, so every line comes in the order of its path.
  void pair_levels() {
    while (!levels_.empty() && !out_.failed() && !stopped_) {
      Level& level = levels_.back();
      const Entry* in_a = level.next_entry(A);
      const Entry* in_b = level.next_entry(B);
      if (in_a == nullptr && in_b == nullptr) {
        levels_.pop_back();
        continue;
      }
      const int order = in_a == nullptr ? 1 : in_b == nullptr ? -1 : compare(level, *in_a, *in_b);
      if (order == 0) {
        ++level.next[A], ++level.next[B];
        if (is_directory(in_a->kind)) {
          descend(level, *level.in[A], *in_a, in_a->entered, in_b->entered);
        } else {
          compare_pair(level, *in_a, *in_b);
        }
        continue;
      }
      const size_t side = order < 0 ? A : B;
      const Entry& entry = order < 0 ? *in_a : *in_b;
      ++level.next[side];
      if (!is_directory(entry.kind)) {
        only_in(level, side, entry);
      } else if (entry.entered) {
        descend(level, *level.in[side], entry, side == A, side == B);
      }
    }
  }

  int compare(const Level& level, const Entry& in_a, const Entry& in_b) const {
    return order_.compare_entries(level.in[A]->name_of(in_a), is_directory(in_a.kind), level.in[B]->name_of(in_b),
                                  is_directory(in_b.kind), separator_);
  }

  // Goes into the sub-directory `entry` of `directory`, on each side that
  // entered it; its directories that can't be read are said first.
  void descend(const Level& parent, const OrderedDirectory& directory, const Entry& entry, bool in_a, bool in_b) {
    Level level;
    const std::string_view name = directory.name_of(entry);
    // The walks may keep this thread waiting for the directory: the pairs
    // known so far are read meanwhile.
    checksums_.hand_over();
    for (size_t side : {A, B}) {
      if (side == A ? in_a : in_b) level.in[side] = walks_[side]->next();
      level.covers[side] =
          parent.covers[side] || std::any_of(parent.facing[side].begin(), parent.facing[side].end(),
                                             [&](const std::string& file) { return order_.compare(file, name) == 0; });
    }
    enter(std::move(level));
  }

  void enter(Level level) {
    for (size_t side : {A, B}) {
      if (!level.in[side]) continue;
      for (const OrderedDirectory::Source& source : level.in[side]->sources) {
        if (!source.unreadable) continue;
        level.covers[side] = true;
        if (!shard_.prints_messages()) continue;
        queue_line(unreadable_directory_line(side == A, requests_[side]->directory + source.path),
                   &CompareTally::errors);
      }
    }
    levels_.push_back(std::move(level));
  }

  // A file on one side alone: against a directory on the other, it stands
  // for the directory's files; under a directory the other side covers, it
  // is not listed; a regular file may have moved.
  void only_in(Level& level, size_t side, const Entry& entry) {
    const OrderedDirectory& directory = *level.in[side];
    std::string path = relative_path(directory, entry);
    if (has_directory(level, other(side), directory.name_of(entry), path)) {
      level.facing[side].emplace_back(directory.name_of(entry));
      if (!holds(path)) return;
      queue_line(file_against_directory_line(side == A, path), &CompareTally::differ);
      return;
    }
    if (level.covers[other(side)] || !holds(path)) return;
    if (entry.kind != EntryKind::file) {
      queue_line(only_in_line(side == A, path), side == A ? &CompareTally::only_in_a : &CompareTally::only_in_b);
      return;
    }
    const size_t index = unpaired_.size();
    unpaired_.push_back({side, std::move(path), entry.kind, entry.stamp, entry.stamp_known, {}, false});
    submit_action([this, index] {
      held_at_.emplace_back(held_.size(), index);
      return true;
    });
  }

  // Whether the side has a directory at `path`, where the other has the file
  // `name`: one its walk entered, or one it did not enter (a link, a walk
  // without sub-directories) that opens.
  bool has_directory(const Level& level, size_t side, std::string_view name, const std::string& path) {
    if (level.in[side]) {
      const std::vector<Entry>& entries = level.in[side]->entries;
      auto found =
          std::lower_bound(entries.begin(), entries.end(), name, [&](const Entry& entry, std::string_view key) {
            return order_.compare_entries(level.in[side]->name_of(entry), is_directory(entry.kind), key, true,
                                          separator_) < 0;
          });
      if (found != entries.end() && found->entered &&
          order_.compare_entries(level.in[side]->name_of(*found), is_directory(found->kind), name, true, separator_) ==
              0)
        return true;
    }
    const std::string directory = requests_[side]->directory + path + separator_;
    Directory* handle = nullptr;
    // The side's walk holds its reserve only while it reads a directory.
    const ReservedDescriptor descriptor(requests_[side]->directory_reserve);
    if (open_directory(directory, handle) != 0) return false;
    close_directory(handle);
    return true;
  }

  // The two files are two jobs, so both trees are read at once; the outcome
  // of A's waits for B's, which comes right after it. A pair goes by A's path.
  void compare_pair(const Level& level, const Entry& a, const Entry& b) {
    if (shard_.count > 1 && !holds(relative_path(*level.in[A], a))) return;
    ++tally_.compared;
    // A FIFO, socket or device is never read: against a regular file it
    // differs in kind, against another such file nothing tells them apart.
    if (a.kind == EntryKind::special || b.kind == EntryKind::special) {
      if (a.kind == b.kind) return;
      if (a.kind == EntryKind::file || b.kind == EntryKind::file) {
        return queue_line(file_against_special_line(a.kind == EntryKind::file, relative_path(*level.in[A], a)),
                          &CompareTally::differ);
      }
    }
    const bool both_files = a.kind == EntryKind::file && b.kind == EntryKind::file;
    if (both_files && a.stamp.size != b.stamp.size) {
      return queue_line(sizes_differ_line(a.stamp.size, b.stamp.size, relative_path(*level.in[A], a)),
                        &CompareTally::differ);
    }
    if (both_files && a.stamp.size == 0) return;
    queue_file(*level.in[A], A, a, *level.in[A], a);
    if (!stopped_) queue_file(*level.in[B], B, b, *level.in[A], a);
  }

  // Queues the file `entry` of `directory` on `side`, for the pair that goes
  // by the path of `pair_in_a` in `directory_in_a`.
  void queue_file(const OrderedDirectory& directory, size_t side, const Entry& entry,
                  const OrderedDirectory& directory_in_a, const Entry& pair_in_a) {
    auto [job, number] = checksums_.new_job();
    fill_file(directory, side, entry, job.file);
    job.mode = mode_;
    job.handler = &outcomes_[side];
    pair_paths_[number].assign(directory_in_a.sources[pair_in_a.source].path).append(directory_in_a.name_of(pair_in_a));
    stopped_ = !checksums_.submit_job();
  }

  // A's outcome waits for B's, which comes right after it.
  bool take_outcome(size_t side, const std::string& path, const ChecksumResult& result) {
    out_.file_done(path, result.size);
    if (side == A) {
      outcome_in_a_ = result;
      return true;
    }
    report_pair(path, outcome_in_a_, result);
    return !out_.failed();
  }

  // Every shard walks the whole trees, so each decides each line as one run
  // would; a line that names a file goes by that file's path.
  bool holds(std::string_view path) const { return shard_.holds(path, requests_[A]->style); }

  void report_pair(const std::string& path, ChecksumResult result_a, ChecksumResult result_b) {
    bool readable = true;
    for (auto [result, in_a] : {std::pair{&result_a, true}, std::pair{&result_b, false}}) {
      if (result->outcome != CHECKSUM_OPEN_FAILED) continue;
      readable = false;
      ++tally_.errors;
      print(unreadable_file_in_line(in_a, *result, path));
    }
    if (!readable) return;
    // An empty file has the CRC 0.
    if (result_a.outcome != CHECKSUM_OK) result_a.crc = 0, result_a.size = 0;
    if (result_b.outcome != CHECKSUM_OK) result_b.crc = 0, result_b.size = 0;
    if (result_a.crc == result_b.crc && result_a.size == result_b.size) return;
    ++tally_.differ;
    print(contents_differ_line(result_a, result_b, path));
  }

  // The file `entry` of `directory` on `side`, opened in its folder where the folder is kept.
  void fill_file(const OrderedDirectory& directory, size_t side, const Entry& entry, FileToRead& file) {
    file.path.assign(requests_[side]->directory).append(directory.sources[entry.source].path);
    file.path.append(directory.name_of(entry));
    file.kind = entry.kind;
    file.stamp = entry.stamp;
    file.stamp_known = entry.stamp_known;
    folders_[side].place(file.path, file.directory, file.name_start);
  }

  // A file only in A and a file only in B of the same size and CRC are one
  // file moved: A's line becomes the move, B's goes. Only regular files of a
  // size the other side has among such files are read for it.
  void find_moves() {
    std::unordered_set<uint64_t> sizes[2];
    for (const Unpaired& file : unpaired_) sizes[file.side].insert(file.stamp.size);
    std::vector<MoveEnd> ends[2];
    std::vector<size_t> unpaired_of[2];  ///< beside ends: the index of each end's file
    for (size_t index = 0; index < unpaired_.size() && !stopped_; ++index) {
      const Unpaired& file = unpaired_[index];
      if (!sizes[other(file.side)].contains(file.stamp.size)) continue;
      FileToRead to_read;
      to_read.path.assign(requests_[file.side]->directory).append(file.path);
      to_read.kind = file.kind;
      to_read.stamp = file.stamp;
      to_read.stamp_known = file.stamp_known;
      folders_[file.side].place(to_read.path, to_read.directory, to_read.name_start);
      stopped_ = !checksums_.submit(std::move(to_read), mode_, [&, index](const ChecksumResult& result) {
        const Unpaired& end = unpaired_[index];
        out_.file_done(end.path, result.size);
        if (result.outcome == CHECKSUM_OPEN_FAILED) return true;
        const bool read = result.outcome == CHECKSUM_OK;
        ends[end.side].push_back({end.path, read ? result.crc : 0, read ? result.size : 0, true});
        unpaired_of[end.side].push_back(index);
        return true;
      });
    }
    checksums_.finish();
    for (auto [in_a, in_b] : pair_moves(ends[A], ends[B])) {
      unpaired_[unpaired_of[A][in_a]].moved_to = unpaired_of[B][in_b];
      unpaired_[unpaired_of[B][in_b]].arrived = true;
    }
  }

  // Writes what waited for the moves, each file only in one tree in its turn.
  void write_held() {
    size_t written = 0;
    for (auto [position, index] : held_at_) {
      out_.write(std::string_view(held_).substr(written, position - written));
      written = position;
      const Unpaired& file = unpaired_[index];
      if (file.moved_to) {
        ++tally_.moved;
        out_.write(moved_line(file.path, unpaired_[*file.moved_to].path));
      } else if (!file.arrived) {
        ++(file.side == A ? tally_.only_in_a : tally_.only_in_b);
        out_.write(only_in_line(file.side == A, file.path));
      }
    }
    out_.write(std::string_view(held_).substr(written));
  }

  // Prints the line in its turn among those of the pairs still being read,
  // and counts it.
  void queue_line(std::string line, uint64_t CompareTally::*count) {
    submit_action([this, line = std::move(line), count] {
      ++(tally_.*count);
      print(line);
      return !out_.failed();
    });
  }
  void submit_action(TurnAction action) { stopped_ = stopped_ || !checksums_.submit_action(std::move(action)); }

  // Once a file only in one tree has come, what follows waits for the moves.
  void print(std::string_view line) {
    if (held_at_.empty()) {
      out_.write(line);
    } else {
      held_.append(line);
    }
  }

  const WalkRequest* requests_[2];
  ChecksumMode mode_;
  OutputStream& out_;
  OrderedChecksums& checksums_;
  size_t ahead_;
  Shard shard_;
  PathOrder order_;
  char separator_;
  std::optional<WalkAhead> walks_[2];
  std::vector<Level> levels_;  ///< the directories being paired, from the top down
  FolderOfPaths folders_[2];   ///< where the files of each side are opened
  CompareTally tally_;
  bool stopped_ = false;         ///< a handler stopped the run
  ChecksumResult outcome_in_a_;  ///< of the pair whose file in B is still to come
  SideOutcomes outcomes_[2] = {{*this, A}, {*this, B}};
  /// The path of the pair of each file in flight.
  JobRing<std::string> pair_paths_;
  std::vector<Unpaired> unpaired_;
  // The lines after the first file only in one tree, and where in them each
  // such file's line goes (by its index in `unpaired_`).
  std::string held_;
  std::vector<std::pair<size_t, size_t>> held_at_;
};

}  // namespace

// No walk holds a directory between its reads, nor a file while it waits:
// one descriptor serves the walks and the files in turn.
CompareDescriptors::CompareDescriptors(unsigned threads) : budget_(DescriptorBudget::spare_of_this_process()) {
  walks_[0] = &budget_.reserve(1);
  walks_[1] = &budget_.reserve_or_share(1, *walks_[0]);
  files_ = &budget_.reserve_or_share(threads, *walks_[1]);
}

void CompareDescriptors::count(WalkRequest& a, WalkRequest& b) {
  a.descriptors = b.descriptors = &budget_;
  a.directory_reserve = walks_[0];
  b.directory_reserve = walks_[1];
}

CompareTally compare_trees(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
                           OrderedChecksums& checksums, const Shard& shard) {
  return TreeCompare(a, b, mode, out, checksums, shard).run();
}

CompareTally compare_trees(const CompareRequest& request, OutputStream& out) {
  // A tree on a rotational disk has the files read one at a time on both sides.
  const unsigned threads = thread_count(request.threads, request.a.directory, request.b.directory);
  CompareDescriptors descriptors(threads);
  OrderedChecksums checksums(threads, request.read_rules, &descriptors.files());
  WalkRequest a = request.a, b = request.b;
  descriptors.count(a, b);
  a.walk_threads = walk_thread_count(threads, a.directory);
  b.walk_threads = walk_thread_count(threads, b.directory);
  return compare_trees(a, b, request.mode, out, checksums, request.shard);
}
