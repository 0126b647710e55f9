// Reads an open file one line at a time through a buffer that holds a block
// and the line being read, so a file of any size takes no more memory than
// that. A line longer than LONGEST_LIST_LINE ends the reading.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support/line_stream.h"

class LineReader {
 public:
  /// Reads `file` from its current position; closes it when destroyed.
  explicit LineReader(FileHandle file) : file_(file) {}
  ~LineReader() { close_file(file_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line, without its LF and a CR before that; valid until the
  /// next call. False at the end of the file, when a read failed, or at a
  /// line longer than LONGEST_LIST_LINE.
  bool next(std::string_view& line);

  /// The error of the read that failed, or 0.
  SystemError error() const { return error_; }
  /// Whether the last line read had no LF at its end: the file was cut short.
  bool last_line_unended() const { return unended_; }
  /// Whether the reading ended at a line too long, the one line_number() counts.
  bool too_long() const { return too_long_; }
  /// The number of the line next() gave last, or of the line too long, counted from 1.
  size_t line_number() const { return line_number_; }

 private:
  FileHandle file_;
  std::string buffer_;
  size_t start_ = 0;  ///< where the next line begins in `buffer_`
  bool at_end_ = false;
  bool unended_ = false;
  bool too_long_ = false;
  SystemError error_ = 0;
  size_t line_number_ = 0;
};
