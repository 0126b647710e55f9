// The check mode: every file that a checksum list names (a verlix listing,
// plain or JSON, an SFV file, or coreutils' checksum-first or BSD-tag lines)
// is checksummed again and its verdict printed, "PATH: OK", "PATH: FAILED",
// "PATH: CORRUPT" (a JSON listing's file whose bytes changed under its listed
// size and time), "PATH: MISSING", "PATH: AMBIGUOUS", "PATH: UNREADABLE" or, with a root,
// "PATH: OUTSIDE ROOT", in the list's order, those of case twins last, a group
// each. As an audit it also walks the
// tree the list covers and reports "PATH: NEW" and "NEWPATH: MOVED from PATH".
// The list is read as a stream: a plain check holds only the lines in flight.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "match/exclusions.h"
#include "modes/shard.h"
#include "modes/tree_audit.h"
#include "platform/platform.h"
#include "support/line_stream.h"

/// How the audit walks the tree the list covers.
struct NewFileSearch {
  std::string pattern = "*.*";  ///< selects files as a path argument's last part does
  bool recurse = true;
  bool pattern_selects_directories = false;
};

struct CheckRequest {
  std::string list_name;    ///< for messages about its lines
  std::string list_folder;  ///< absolute, ending in a separator: what relative names are relative to
  /// Absolute, ending in a separator: replaces the top directory that all of a
  /// listing's paths share, or the folder of the other forms' relative names.
  /// Empty: as listed. A name that leads out of it is not read.
  std::string root;
  ChecksumMode mode = ChecksumMode::binary;
  bool quiet = false;  ///< print only the lines that are not OK
  PathStyle style = PathStyle::posix;
  unsigned threads = 0;  ///< that checksum the files, as --threads asks; 0: the machine decides
  /// Files left out, matched against their paths below the listing's top
  /// directory (the other forms' names as written); the audit's walk leaves out the same.
  Exclusions exclusions;
  bool ignore_missing = false;  ///< missing files are neither printed nor counted against the status
  /// A line whose file's folder lies on another file system than the root,
  /// an SFV file's folder or the listing's top directory is not checked,
  /// but counted as excluded; the audit's walk enters no such directory.
  bool one_file_system = false;
  /// The audit: the tree the list covers is walked for the files it does
  /// not name. That tree is the root; else an SFV file's folder, or the
  /// directory all of a listing's paths share.
  std::optional<NewFileSearch> new_files;
  std::optional<ListItself> list_itself;  ///< the list, which the audit never calls new; none: standard input
  /// The lines checked: those whose files' paths, taken as for exclusions,
  /// fall to the shard. The first shard alone counts and reports the lines
  /// that name no file to check.
  Shard shard;
  ReadRules read_rules;  ///< when a file is read twice
};

struct CheckTally {
  uint64_t ok = 0;
  uint64_t failed = 0;   ///< another CRC or size
  uint64_t corrupt = 0;  ///< another CRC under the size and modification time a JSON listing gives
  uint64_t missing = 0;
  uint64_t missing_ignored = 0;  ///< missing, but neither printed nor counted against the status
  uint64_t unreadable = 0;       ///< files, and directories of the audit's walk
  uint64_t outside_root = 0;     ///< names that lead out of the root, not read
  uint64_t ambiguous = 0;
  uint64_t moved = 0;          ///< listed files missing where listed and found as a new file
  uint64_t new_files = 0;      ///< files of the tree the list does not name
  uint64_t not_checkable = 0;  ///< lines that name no file to check, ambiguous ones aside
  uint64_t malformed = 0;
  uint64_t excluded = 0;            ///< lines of files that an exclusion or another file system leaves out, not checked
  uint64_t other_shards = 0;        ///< lines of files that other shards check
  uint64_t excluded_from_walk = 0;  ///< entries of the audit's walk that an exclusion left out
  /// The root, or the tree the audit walks, can't be opened: nothing was checked.
  bool directory_not_found = false;
  /// A file that another shard checks is there (looked for by an audit, and
  /// with --ignore-missing by the first shard): the run as a whole verifies one.
  bool found_in_other_shards = false;
  /// The list could not be read to its end (a read failed, a line was too
  /// long, it changed while read): its later lines were not checked.
  bool list_incomplete = false;

  /// Lines whose file was looked for.
  uint64_t checked() const {
    return ok + failed + corrupt + missing + missing_ignored + unreadable + outside_root + moved;
  }
  /// Files found and read.
  uint64_t verified() const { return ok + failed + corrupt + moved; }
  /// Whether the tree matches its list: every file OK, and nothing new or moved.
  bool matches() const {
    return failed + corrupt + missing + unreadable + outside_root + ambiguous + moved + new_files == 0;
  }
};

/// Checks every line of `list` in order, then, for the audit, prints the
/// missing, moved and new files in the order of the paths that begin their
/// lines; prints the verdicts on `out`, a malformed line's number and the
/// reason a file can't be read on standard error, and a summary there when
/// any line was not OK. The list is read ahead before the first verdict as
/// far as what it must tell of all its lines (its format, whether its paths
/// are lowercased, the directory they share), and then from its start again.
CheckTally check_list(const CheckRequest& request, LineStream& list, OutputStream& out);
