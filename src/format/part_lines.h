// The lines of a part, the listing one shard of a run writes: the line that
// opens each group of it, the line that closes the part, in every format, and
// what the merge reads back from the others, the path a line names.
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

/// The line, with its line end, that opens a group of a part in `format`:
/// "Shard I/N, group G, sorted, run XXXXXXXX" (or "unsorted"), behind "; " in
/// SFV, "# " in BSD tags, and
/// {"shard": "I/N", "group": G, "sorted": true, "run": "XXXXXXXX"} in JSON lines.
std::string shard_line(OutputFormat format, const ShardMark& mark);

/// Reads a line that shard_line() wrote in `format`, without its line end.
bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark);

/// The line, with its line end, that closes a part in `format`:
/// "End of shard I/N: L lines, CRC-32 XXXXXXXX", behind "; " in SFV and "# "
/// in BSD tags, and {"shard": "I/N", "lines": L, "crc32": "XXXXXXXX"} in JSON lines.
std::string closing_line(OutputFormat format, const PartEnd& end);

/// Reads a line that closing_line() wrote in `format`, without its line end.
bool read_closing_line(std::string_view line, OutputFormat format, PartEnd& end);

/// Whether `line` is one that a part in `format` holds besides its header and
/// the lines that name a file: a message about a directory or the command line.
bool is_part_message(std::string_view line, OutputFormat format, PathStyle style);

/// The path that `line` of a part in `format` names a file by, as it was
/// before escaping: a report line's, a file message's where it gives a full
/// path, a JSON line's "path", an SFV line's name. False for every other line
/// (the header, directory and command-line messages).
bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path);
