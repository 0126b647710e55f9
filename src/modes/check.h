// The check mode: every file that a verlix listing or an SFV file names is
// checksummed again and its verdict printed, "PATH: OK", "PATH: FAILED",
// "PATH: MISSING", "PATH: AMBIGUOUS" or "PATH: UNREADABLE", in the list's order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "platform/platform.h"
#include "match/exclusions.h"
#include "format/output.h"
#include "format/progress_line.h"
#include "parallel/ordered_checksums.h"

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
  /// Files left out, matched against their paths below the listing's top
  /// directory (an SFV file's names as written).
  Exclusions exclusions;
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

  uint64_t checked() const { return ok + failed + missing + unreadable; }
  bool all_ok() const { return failed + missing + unreadable == 0; }
};

/// The check of one list, in two steps, so that the workers can be set up
/// for where its files lie before the first is read.
class ListCheck {
 public:
  /// Reads the lines of `request`'s list, printing a malformed line's number
  /// on standard error.
  ListCheck(const CheckRequest& request, OutputStream& out, ProgressLine& progress);
  ~ListCheck();
  ListCheck(const ListCheck&) = delete;
  ListCheck& operator=(const ListCheck&) = delete;

  /// The folder of the first file the list names, with --root in place;
  /// empty when it names none.
  const std::string& first_folder() const;

  /// Checks every line in order, checksumming through `checksums`; prints the
  /// verdicts on `out`, the reason a file can't be read on standard error,
  /// and a summary there when any line was not OK.
  CheckTally run(OrderedChecksums& checksums);

 private:
  class Checker;
  std::unique_ptr<Checker> checker_;
};
