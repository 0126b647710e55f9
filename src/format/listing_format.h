// The formats a listing is written in, one type each behind one interface:
// the plain listing (a header, report lines and messages), JSON lines, and the
// checksum files SFV and BSD tags. The listing's one consumer writes every line of a run
// through the format chosen for it, and the command line its messages; the
// merge reads the parts of a sharded run through it (part_lines.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "checksum/checksum_result.h"

struct ShardMark;
struct PartEnd;

/// How a listing is written (--format).
enum class OutputFormat { plain, sfv, jsonl, bsd };

/// What a format makes of one finding of the walk.
struct FormattedLine {
  std::string report;       ///< for the listing on standard output; empty for none
  std::string message;      ///< for standard error; empty for none
  bool leaves_out = false;  ///< the output now lacks what it should hold: a checksum file is incomplete

  static FormattedLine in_report(std::string text) { return {std::move(text), "", false}; }
  static FormattedLine on_standard_error(std::string text, bool leaves_out) {
    return {"", std::move(text), leaves_out};
  }

  /// Empties the line for the next; its strings keep their room.
  void clear() {
    report.clear();
    message.clear();
    leaves_out = false;
  }
};

class ListingFormat {
 public:
  /// What comes before the first group's lines; empty for none.
  virtual std::string header(std::string_view version) const = 0;
  /// Whether files are named by their paths below the walk's top directory,
  /// with their case kept, as checksum files name them, rather than by their
  /// full paths as the letters `l` and `s` show them.
  virtual bool names_below_top() const = 0;
  /// Why a file named `name`, with separators of `style`, can't be written in
  /// this format, as a message for standard error; empty when it can. A file
  /// that can't is not read.
  virtual std::string refusal(std::string_view name, PathStyle style) const = 0;
  /// What stands for a FIFO, socket or device named `name` in place of its
  /// line, which would send other tools to read it; none: it is listed as
  /// any other file.
  virtual std::optional<FormattedLine> special_file_line(std::string_view name) const = 0;
  /// Puts the line of one file into `line`, emptied first: for `result`,
  /// with `path` the path as shown and `message_name` the name that the plain
  /// listing's messages use. A line reused for every file keeps the room it
  /// grew to, so that once it has grown, a file's line allocates nothing.
  virtual void file_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                         FormattedLine& line) const = 0;
  /// A directory that could not be opened, for the system's `error`.
  virtual FormattedLine missing_directory_line(std::string_view directory, SystemError error) const = 0;
  /// A directory where no entry matches the pattern.
  virtual FormattedLine no_match_line(std::string_view pattern, std::string_view directory) const = 0;
  /// A message about the command line; `text` has no line end.
  virtual std::string message_line(std::string_view text) const = 0;

  // A part, the listing one shard of a run writes (part_lines.h); each line
  // read is given without its line end.
  /// The part as the merge's refusals name it: "a listing part", "an SFV part".
  virtual std::string_view part_name() const = 0;
  /// How many lines header() writes, and whether `line` is its line `number`, counted from 0.
  virtual size_t header_lines() const = 0;
  virtual bool is_header_line(size_t number, std::string_view line) const = 0;
  /// The line, with its line end, that opens a group of a part, and its reading.
  virtual std::string shard_line(const ShardMark& mark) const = 0;
  virtual bool read_shard_line(std::string_view line, ShardMark& mark) const = 0;
  /// The line, with its line end, that closes a part, and its reading.
  virtual std::string closing_line(const PartEnd& end) const = 0;
  virtual bool read_closing_line(std::string_view line, PartEnd& end) const = 0;
  /// Whether `line` is one that a part holds besides its header and the lines
  /// that name a file: a message about a directory or the command line.
  virtual bool is_part_message(std::string_view line, PathStyle style) const = 0;
  /// The path that `line` of a part names a file by, as it was before
  /// escaping; false for every other line (the header, directory and
  /// command-line messages).
  virtual bool named_path(std::string_view line, PathStyle style, std::string& path) const = 0;
  /// Whether a part that begins with `line` is in this format: `line` is its
  /// header's first line, or where it has no header its shard line.
  bool begins_part(std::string_view line) const;

 protected:
  ~ListingFormat() = default;
};

/// The report lines and messages under the two header lines.
const ListingFormat& plain_format();

/// One JSON object per line and no header (see json_line.h).
const ListingFormat& json_lines_format();

/// A Simple File Verification file: a ';' comment line naming verlix and its
/// version, then "NAME CRC" per file, the CRC in upper-case hex. What can't be
/// listed in it goes to standard error and leaves the file incomplete.
const ListingFormat& sfv_format();

/// BSD tags: "CRC32 (NAME) = CRC" per file, the CRC in lower-case hex, and
/// no header; what can't be listed goes to standard error, as for SFV.
const ListingFormat& bsd_tags_format();

/// The format of `format`.
const ListingFormat& listing_format(OutputFormat format);

/// The format of a part whose first line is `line`; none when no format's part begins so.
std::optional<OutputFormat> part_format(std::string_view line);
