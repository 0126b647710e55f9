// The status line of --progress: files and bytes done, the rate and the
// current path, on standard error when it is a terminal, cut to its width in columns,
// redrawn at most ten times a second and removed at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

/// What a count of the run's files, made ahead of it on a thread of its own,
/// has found so far: written by that thread alone, read by the line.
struct ProgressTotals {
  std::atomic<uint64_t> files{0};
  std::atomic<uint64_t> bytes{0};
  /// Every file counted came with its size; where a look would have cost
  /// one more system call per file, sizes are not counted.
  std::atomic<bool> bytes_known{true};
  std::atomic<bool> done{false};  ///< the count is whole
};

/// The figures one status line shows.
struct ProgressFigures {
  uint64_t files = 0;    ///< done
  uint64_t bytes = 0;    ///< done
  double seconds = 0;    ///< since the run began
  bool counted = false;  ///< a count ahead runs: the totals below mean something
  uint64_t total_files = 0;
  uint64_t total_bytes = 0;
  bool total_bytes_known = false;
  bool count_done = false;
};

class ProgressLine {
 public:
  /// `shown`: false draws nothing at all.
  explicit ProgressLine(bool shown);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// From now on shows what is done of the totals `totals` finds; null: none.
  void count_ahead(const ProgressTotals* totals) { totals_ = totals; }

  /// Counts one file of `bytes` done; `path` is the one shown.
  void file_done(std::string_view path, uint64_t bytes);
  /// Removes the line from the terminal until the next redraw.
  void clear();

  /// The line for these figures, at most `width` - 1 display columns wide
  /// (`width` > 0): East Asian wide characters take two columns, combining
  /// marks none. Without a count ahead: "1,200 files, 3.1 GiB, 90.2 MiB/s  PATH";
  /// while it runs, "1,200 of 5,000+ files, ..."; once it is whole, "1,200 of
  /// 9,000 files · 3.1 of 7.6 GiB · 0:42 left  PATH", the bytes' total where
  /// the count had every size, the time left by bytes then, else by files.
  static std::string compose(const ProgressFigures& figures, std::string_view path, unsigned width);

 private:
  bool shown_;
  bool drawn_ = false;
  uint64_t files_ = 0;
  uint64_t bytes_ = 0;
  const ProgressTotals* totals_ = nullptr;  ///< the count ahead; null: none
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};
