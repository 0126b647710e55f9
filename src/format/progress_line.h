// The status line of --progress: files and bytes done, the rate and the
// current path, on standard error when it is a terminal, cut to its width in columns,
// redrawn at most ten times a second and removed at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class ProgressLine {
 public:
  /// `shown`: false draws nothing at all.
  explicit ProgressLine(bool shown);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// Counts one file of `bytes` done; `path` is the one shown.
  void file_done(std::string_view path, uint64_t bytes);
  /// Removes the line from the terminal until the next redraw.
  void clear();

  /// The line for these figures, at most `width` - 1 display columns wide
  /// (`width` > 0): East Asian wide characters take two columns, combining
  /// marks none.
  static std::string compose(uint64_t files, uint64_t bytes, double seconds, std::string_view path,
                             unsigned width);

 private:
  bool shown_;
  bool drawn_ = false;
  uint64_t files_ = 0;
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};
