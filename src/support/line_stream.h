// A list read as a stream of lines, a block at a time, so that its length
// costs no memory: only the line being read is held, up to a limit. A source
// that can't be read twice (a pipe, standard input) keeps what is read of it
// until the reader starts over, and then gives that back from memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

/// The longest line a list may hold, its line end aside: over twice the
/// longest path Windows takes written in UTF-8 (32,767 UTF-16 units of at
/// most three bytes), sixteen times a Linux path of 4,096 bytes with every
/// byte escaped as \xHH. Past it the list is taken for no list at all.
constexpr size_t LONGEST_LIST_LINE = 256 * 1024;

/// What follows a list's name in the message about line `number`, too long
/// to be read: ":N: line longer than 262144 bytes; the list is read no further".
std::string too_long_line_text(size_t number);

class LineStream {
 public:
  /// Reads up to `size` bytes into `buffer`; `got` is 0 at the end: 0 or the error.
  using Read = std::function<SystemError(char* buffer, size_t size, size_t& got)>;
  /// Goes back to the source's first byte: 0 or the error.
  using Rewind = std::function<SystemError()>;

  /// Lines of what `read` gives; `rewind` is null where the source can't be read twice.
  LineStream(Read read, Rewind rewind);
  /// Opens the list at the absolute `path`, or standard input for "-"; a
  /// regular file is read again from its start by start_over(). 0 or the error.
  static SystemError open(const std::string& path, std::unique_ptr<LineStream>& stream);
  ~LineStream();
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;

  enum class Next {
    line,      ///< a line, without its line end (LF, or CR LF; a CR that ends the last line goes too)
    end,       ///< no more lines
    too_long,  ///< the next line is longer than LONGEST_LIST_LINE: nothing after it is read
    failed,    ///< a read failed: error() says why
  };
  /// The next line in `line`, valid until the next call.
  Next next(std::string_view& line);

  /// The number of the line next() gave last, or of the line too long, from 1.
  size_t line_number() const { return line_number_; }
  SystemError error() const { return error_; }
  /// Whether the source is read again by start_over(), not kept in memory.
  bool can_read_twice() const { return rewind_ != nullptr; }

  /// Lines end in `separator` from here on, with nothing taken off them
  /// besides; LF, the default, has a CR before it taken off too.
  void end_lines_with(char separator) { separator_ = separator; }
  /// The stream is read through once: nothing of it is kept in memory.
  void read_once() {
    keeping_ = false;
    std::vector<std::string>().swap(kept_);
  }

  /// Starts again from the first line. What was read so far comes from
  /// memory where the source can't be read twice, and nothing read after
  /// this is kept. Once only: 0 or the error of going back.
  SystemError start_over();

 private:
  SystemError fill(char* buffer, size_t size, size_t& got);

  Read read_;
  Rewind rewind_;
  FileHandle file_;  ///< the one open() opened, closed with the stream
  bool keeping_;     ///< what is read is kept, for the source can't be read twice
  /// While keeping, all that was read, in blocks of at most a read's size,
  /// so that none is copied to grow; after start_over, those not yet given
  /// back, from `next_kept_`.
  std::vector<std::string> kept_;
  size_t next_kept_ = 0;
  std::string pending_;  ///< bytes read and not yet given as lines, from `start_`
  size_t start_ = 0;
  size_t searched_ = 0;  ///< no LF before this
  bool at_end_ = false;
  Next stopped_ = Next::line;  ///< too_long or failed, once either was given
  size_t line_number_ = 0;
  SystemError error_ = 0;
  char separator_ = '\n';
};
