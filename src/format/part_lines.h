// The lines of a part, the listing one shard of a run writes: the line that
// opens each group of it and the line that closes the part. Each format's
// type (listing_format.h) writes and reads them, tells its parts' messages
// from the lines that name files and reads the path such a line names; its
// lines are written in one of the two syntaxes below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/listing_format.h"
#include "platform/platform.h"

/// What the line that opens a group of a part says.
struct ShardMark {
  unsigned index = 0;  ///< the shard, 0 to count - 1
  unsigned count = 1;
  unsigned group = 1;  ///< the group of the command line, counted from 1
  bool sorted = false;
  /// The fingerprint of the run: the CRC-32 of what makes its lines (the
  /// arguments as given, the format, the options that change lines, N).
  uint32_t run = 0;
};

/// What the line that closes a part says of the lines before it.
struct PartEnd {
  unsigned index = 0;
  unsigned count = 1;
  uint64_t lines = 0;  ///< every line before the closing one, the header's included
  uint32_t crc = 0;    ///< the CRC-32 of those lines, each ended by a single LF
};

// As text behind `prefix` ("" in the plain listing, "; " in SFV, "# " in BSD tags):
/// "Shard I/N, group G, sorted, run XXXXXXXX" (or "unsorted") and a line end.
std::string comment_shard_line(std::string_view prefix, const ShardMark& mark);
/// Reads a line that comment_shard_line() wrote, without its line end.
bool read_comment_shard_line(std::string_view line, std::string_view prefix, ShardMark& mark);
/// "End of shard I/N: L lines, CRC-32 XXXXXXXX" and a line end.
std::string comment_closing_line(std::string_view prefix, const PartEnd& end);
/// Reads a line that comment_closing_line() wrote, without its line end.
bool read_comment_closing_line(std::string_view line, std::string_view prefix, PartEnd& end);

// As JSON objects:
/// {"shard": "I/N", "group": G, "sorted": true, "run": "XXXXXXXX"} and a line end.
std::string json_shard_line(const ShardMark& mark);
bool read_json_shard_line(std::string_view line, ShardMark& mark);
/// {"shard": "I/N", "lines": L, "crc32": "XXXXXXXX"} and a line end.
std::string json_closing_line(const PartEnd& end);
bool read_json_closing_line(std::string_view line, PartEnd& end);

/// Whether `line` is a message about the command line, which the plain
/// listing and the checksum files hold as it is.
bool is_command_line_message(std::string_view line);

// The same through the type of `format`, for the callers that hold the format as a value:
std::string shard_line(OutputFormat format, const ShardMark& mark);
bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark);
std::string closing_line(OutputFormat format, const PartEnd& end);
bool read_closing_line(std::string_view line, OutputFormat format, PartEnd& end);
bool is_part_message(std::string_view line, OutputFormat format, PathStyle style);
bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path);
