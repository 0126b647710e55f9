// The texts of a listing in one output format: the plain listing (a header,
// report lines and messages) or JSON lines. The consumers and the front end
// print through one of these, chosen once for the run.
#pragma once

#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// How a listing is written (--format).
enum class OutputFormat { listing, sfv, jsonl };

class LineFormat {
 public:
  /// What comes before the first group's lines; empty for none.
  virtual std::string header() const = 0;
  /// Sets `line` to the line of one file: for `result`, with `path` the full
  /// path as shown and `message_name` the name that the plain listing's
  /// messages use. The plain listing keeps the line's room, so that a line
  /// for every file allocates nothing once it has grown.
  virtual void file_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                         std::string& line) const = 0;
  /// A directory that could not be opened.
  virtual std::string missing_directory_line(std::string_view directory) const = 0;
  /// A directory where no entry matches the pattern.
  virtual std::string no_match_line(std::string_view pattern, std::string_view directory) const = 0;
  /// A message about the command line; `text` has no line end.
  virtual std::string message_line(std::string_view text) const = 0;

 protected:
  ~LineFormat() = default;
};

/// The report lines and messages under the two header lines.
const LineFormat& plain_listing_format();

/// One JSON object per line and no header (see json_line.h).
const LineFormat& json_lines_format();

/// The line format of `format`: JSON lines, or else the plain listing (whose
/// messages an SFV run prints as well).
const LineFormat& line_format(OutputFormat format);
