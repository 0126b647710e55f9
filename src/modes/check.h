// The check mode: every file that a verlix listing or an SFV file names is
// checksummed again and its verdict printed, "PATH: OK", "PATH: FAILED",
// "PATH: MISSING", "PATH: AMBIGUOUS" or "PATH: UNREADABLE", in the list's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "platform/platform.h"
#include "match/exclusions.h"
#include "format/output.h"
#include "format/progress_line.h"
#include "modes/shard.h"

struct CheckRequest {
  std::string_view text;    ///< the whole list
  std::string list_name;    ///< for messages about its lines
  std::string list_folder;  ///< absolute, ending in a separator: what SFV names are relative to
  /// Absolute, ending in a separator: replaces the top directory that all of a
  /// listing's paths share, or the folder of an SFV file's names. Empty: as listed.
  std::string root;
  ChecksumMode mode = ChecksumMode::binary;
  bool quiet = false;  ///< print only the lines that are not OK
  PathStyle style = PathStyle::posix;
  unsigned threads = 0;  ///< that checksum the files, as --threads asks; 0: the machine decides
  /// Files left out, matched against their paths below the listing's top
  /// directory (an SFV file's names as written).
  Exclusions exclusions;
  /// The lines checked: those whose files' paths, taken as for exclusions,
  /// fall to the shard. The first shard alone counts and reports the lines
  /// that name no file to check.
  Shard shard;
};

struct CheckTally {
  uint64_t ok = 0;
  uint64_t failed = 0;  ///< another CRC or size
  uint64_t missing = 0;
  uint64_t unreadable = 0;
  uint64_t ambiguous = 0;
  uint64_t not_checkable = 0;  ///< lines that name no file to check, ambiguous ones aside
  uint64_t malformed = 0;
  uint64_t excluded = 0;  ///< lines of files that an exclusion leaves out, not checked
  uint64_t other_shards = 0;  ///< lines of files that other shards check

  uint64_t checked() const { return ok + failed + missing + unreadable; }
  bool all_ok() const { return failed + missing + unreadable == 0; }
};

/// Checks every line of the list in order; prints the verdicts on `out`, a
/// malformed line's number and the reason a file can't be read on standard
/// error, and a summary there when any line was not OK.
CheckTally check_listing(const CheckRequest& request, OutputStream& out, ProgressLine& progress);
