// Standard output for the report: collected in a buffer when redirected,
// written at each line on a terminal. A failed write is kept, not acted on:
// the run asks failed() and ends itself. The stream also owns the --progress
// status line on standard error, so the status line, the report and the
// messages on standard error never land on top of each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/progress_line.h"
#include "platform/platform.h"

class OutputStream {
 public:
  /// `to_terminal`: write each text out at once instead of collecting it.
  explicit OutputStream(bool to_terminal);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  /// Draws the status line on standard error from now on; the caller has
  /// found standard error to be a terminal.
  void show_progress() { progress_.emplace(true); }

  /// Adds `text`; after a failed write, drops it. Allocates nothing once
  /// constructed, so what was printed can still go out when memory runs short.
  void write(std::string_view text);

  /// Writes `text` on standard error at once, the status line removed first.
  void write_error(std::string_view text);

  /// Counts one file of `bytes` done on the status line, which shows `path`.
  void file_done(std::string_view path, uint64_t bytes) {
    if (progress_) progress_->file_done(path, bytes);
  }
  /// Removes the status line until the next file is counted.
  void clear_progress() {
    if (progress_) progress_->clear();
  }

  /// Writes out what is collected.
  void flush();

  bool failed() const { return error_ != 0; }
  /// The error of the write that failed, or 0.
  SystemError error() const { return error_; }

 private:
  void write_out(const char* text, size_t size);

  std::string buffer_;
  bool to_terminal_;
  std::optional<ProgressLine> progress_;
  SystemError error_ = 0;
};
