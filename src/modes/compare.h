// The compare mode: walks two trees in step, a directory at a time, pairs their
// files by the path relative to each walk's top directory, and prints one line
// per difference in the order of those paths, then a summary line. A pair of
// the same size is read as soon as both its files are known; files of
// different sizes differ unread. A file only in A and one only in B with the
// same size and CRC are one file moved.
#pragma once

#include <cstdint>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "modes/shard.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

struct CompareTally {
  uint64_t compared = 0;  ///< files found on both sides
  uint64_t differ = 0;    ///< content, size or kind of entry
  uint64_t only_in_a = 0;
  uint64_t only_in_b = 0;
  uint64_t moved = 0;   ///< a file only in A and one only in B of the same size and CRC
  uint64_t errors = 0;  ///< files or directories that could not be read
  /// A side's directory can't be opened, or its plain name names nothing:
  /// said on standard error, and nothing compared.
  bool not_found = false;
};

/// Compares the files that `a` and `b` select (their selections must agree;
/// names pair ignoring case in the Windows style), read in `mode`. The
/// directories the requests name are the tops the relative paths start from.
/// The files are checksummed through `checksums`; with more than one thread
/// there, each tree is walked ahead on a thread of its own. Both trees are
/// walked in full; only the lines of paths that fall to `shard` are compared
/// and printed, the unreadable directories in its first shard alone.
/// This process's descriptors as a compare uses them, set aside in this
/// order: each walk's directory, then each worker's file; the rest serve the
/// folders kept open for the files in them, where one is free.
class CompareDescriptors {
 public:
  explicit CompareDescriptors(unsigned threads);
  CompareDescriptors(const CompareDescriptors&) = delete;
  CompareDescriptors& operator=(const CompareDescriptors&) = delete;

  DescriptorReserve& files() { return *files_; }
  /// Has the walks count what they open against them.
  void count(WalkRequest& a, WalkRequest& b);

 private:
  DescriptorBudget budget_;
  DescriptorReserve* walks_[2];
  DescriptorReserve* files_;
};

CompareTally compare_trees(const WalkRequest& a, const WalkRequest& b, ChecksumMode mode, OutputStream& out,
                           OrderedChecksums& checksums, const Shard& shard);

struct CompareRequest {
  WalkRequest a, b;
  ChecksumMode mode = ChecksumMode::binary;
  unsigned threads = 0;  ///< checksumming threads; 0 lets the machine decide
  ReadRules read_rules;
  Shard shard;
};

/// compare_trees on a pool of its own. A tree on a rotational disk has the
/// files read one at a time on both sides.
CompareTally compare_trees(const CompareRequest& request, OutputStream& out);
