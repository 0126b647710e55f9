// The lines of a part, the listing one shard of a run writes: the line that
// opens each group of it, in every format, and what the merge reads back
// from the others, the path a line names.
#pragma once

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
};

/// The line, with its line end, that opens a group of a part in `format`:
/// "Shard I/N, group G, sorted" (or "unsorted"), behind "; " in SFV, "# " in
/// BSD tags, and
/// {"shard": "I/N", "group": G, "sorted": true} in JSON lines.
std::string shard_line(OutputFormat format, const ShardMark& mark);

/// Reads a line that shard_line() wrote in `format`, without its line end.
bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark);

/// The path that `line` of a part in `format` names a file by, as it was
/// before escaping: a report line's, a file message's where it gives a full
/// path, a JSON line's "path", an SFV line's name. False for every other line
/// (the header, directory and command-line messages).
bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path);
