// The compare mode: walks two trees, pairs their files by the path relative to
// each walk's top directory, and prints one line per difference in the order
// of those paths, then a summary line. Files of different sizes differ
// without being read.
#pragma once

#include <cstdint>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "format/progress_line.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

struct CompareTally {
  uint64_t compared = 0;  ///< files found on both sides
  uint64_t differ = 0;    ///< content, size or kind of entry
  uint64_t only_in_a = 0;
  uint64_t only_in_b = 0;
  uint64_t errors = 0;  ///< files or directories that could not be read
};

/// Compares the files that `a` and `b` select (their selections must agree;
/// names pair ignoring case in the Windows style), read in `mode`. The
/// directories the requests name are the tops the relative paths start from.
/// The files are checksummed through `checksums`; with more than one thread
/// there, the two trees are walked at once as well.
CompareTally compare_trees(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
                           ProgressLine& progress, OrderedChecksums& checksums);
