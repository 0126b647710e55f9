// Standard output for the report: collected in a buffer when redirected,
// written at each line on a terminal. A failed write is kept, not acted on:
// the run asks failed() and ends itself. Messages for standard error go
// through it too, so the status line it shares the terminal with is never
// overwritten by one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

class ProgressLine;

class OutputStream {
 public:
  /// `to_terminal`: write each text out at once instead of collecting it.
  explicit OutputStream(bool to_terminal);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  /// Adds `text`; after a failed write, drops it. Allocates nothing once
  /// constructed, so what was printed can still go out when memory runs short.
  void write(std::string_view text);

  /// Writes out what is collected.
  void flush();

  /// Writes `text` on standard error at once, after removing the status line
  /// shared with share_terminal_with(). Allocates nothing; failures are ignored.
  void write_error(std::string_view text);

  /// On a terminal, removes `progress`'s status line before each write, so
  /// report lines never land behind it; and before each message on standard
  /// error, where the status line is.
  void share_terminal_with(ProgressLine* progress) { progress_ = progress; }

  bool failed() const { return error_ != 0; }
  /// The error of the write that failed, or 0.
  SystemError error() const { return error_; }

 private:
  void write_out(const char* text, size_t size);

  std::string buffer_;
  bool to_terminal_;
  ProgressLine* progress_ = nullptr;
  SystemError error_ = 0;
};
