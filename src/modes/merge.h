// The merge mode: joins the parts that the shards of one run wrote (each
// with --shard I/N) into what the run prints as one process. A sorted group
// comes out byte for byte as the single run's; an unsorted one as each
// part's lines in part order. Parts that are not of one run are refused.
#pragma once

#include <string>
#include <vector>

#include "format/output.h"
#include "platform/platform.h"

struct MergePart {
  std::string name;  ///< as given, for messages
  std::string path;  ///< to open
};

/// Merges `parts`, given in shard order, onto `out`; paths in the parts are
/// of `style`. Reads each part once, from front to back: a sorted group
/// holds one line of each part at a time, an unsorted one every path it
/// met, to find a path that two parts hold. Empty, or "NAME: why" when a
/// part is refused or can't be read; what was written is then incomplete.
std::string merge_parts(const std::vector<MergePart>& parts, PathStyle style, OutputStream& out);
