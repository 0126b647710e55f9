// Standard output for the report: collected in a buffer when redirected,
// written at each line on a terminal. A failed write is kept, not acted on:
// the run asks failed() and ends itself. The stream also owns the --progress
// status line on standard error, so the status line, the report and the
// messages on standard error never land on top of each other. Its state
// changes under an OutputLock, so that a thread that runs out of memory can
// write out what it holds while the writing thread runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/progress_line.h"
#include "platform/platform.h"
#include "support/out_of_memory.h"

/// What an OutputStream kept aside while held: the report, in blocks that
/// are never moved once filled, and each message for standard error with
/// where in the report it came.
struct HeldOutput {
  std::vector<std::string> report;
  size_t report_size = 0;
  std::vector<std::pair<size_t, std::string>> messages;
};

/// Sees the report's text once, in the order it goes out.
class ReportTap {
 public:
  virtual void take(std::string_view text) = 0;

 protected:
  ~ReportTap() = default;
};

class OutputStream {
 public:
  /// `to_terminal`: write each text out at once instead of collecting it.
  explicit OutputStream(bool to_terminal);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  /// Draws the status line on standard error from now on; the caller has
  /// found standard error to be a terminal.
  void show_progress() { progress_.emplace(true); }
  /// Whether the status line is drawn.
  bool shows_progress() const { return progress_.has_value(); }
  /// The status line shows what is done of the totals `totals` finds, while
  /// they are there; null: no more.
  void count_ahead(const ProgressTotals* totals) {
    if (progress_) progress_->count_ahead(totals);
  }

  /// Adds `text`; after a failed write, drops it. Allocates nothing once
  /// constructed, unless held, so what was printed can still go out when
  /// memory runs short.
  void write(std::string_view text);

  /// Hands every text written from now on to `tap` (null: to none); held
  /// text goes to it when it is written out.
  void tap(ReportTap* tap) { tap_ = tap; }

  /// Writes `text` on standard error at once, the status line removed first.
  void write_error(std::string_view text);

  /// Counts one file of `bytes` done on the status line, which shows `path`.
  void file_done(std::string_view path, uint64_t bytes) {
    if (!progress_) return;
    const OutputLock lock;
    progress_->file_done(path, bytes);
  }
  /// Removes the status line until the next file is counted.
  void clear_progress() {
    if (!progress_) return;
    const OutputLock lock;
    progress_->clear();
  }

  /// Writes out what is collected.
  void flush();

  /// From now on keeps everything written aside, report and messages, in
  /// memory, until take_held(): for output that must wait for a text that
  /// comes before it.
  void hold() {
    const OutputLock lock;
    holding_ = true;
  }
  /// How many bytes of report are kept aside.
  size_t held_size() const { return held_.report_size; }
  /// Stops holding; what was kept aside, for write_held().
  HeldOutput take_held();
  /// Writes what `held` kept, in the order it was written.
  void write_held(const HeldOutput& held);

  /// Writes out what was written and is not out yet, held output included,
  /// then `message` on standard error; allocates nothing. For the end of a
  /// run that ran out of memory, on whichever thread, with the OutputLock held.
  void write_out_when_memory_ran_out(std::string_view message);

  bool failed() const { return error_ != 0; }
  /// The error of the write that failed, or 0.
  SystemError error() const { return error_; }

 private:
  void write_out(const char* text, size_t size);
  void hold_report(std::string_view text);

  std::string buffer_;
  bool to_terminal_;
  std::optional<ProgressLine> progress_;
  SystemError error_ = 0;
  bool holding_ = false;
  HeldOutput held_;
  ReportTap* tap_ = nullptr;
};
