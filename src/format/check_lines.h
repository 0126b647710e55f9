// The lines --check writes: a verdict for each file of its list, those of
// the audit (new and moved files), the messages about the list on standard
// error (list_lines.h has those that every reader of a list writes), and the
// summary there. Every name in them is escaped as escaped_line.h says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// What the check of one listed file found.
enum class CheckVerdict { ok, failed, corrupt, missing, ambiguous, unreadable, outside_root };

/// "PATH: OK", "PATH: FAILED", "PATH: CORRUPT", "PATH: MISSING", "PATH: AMBIGUOUS",
/// "PATH: UNREADABLE" or "PATH: OUTSIDE ROOT".
std::string verdict_line(std::string_view path, CheckVerdict verdict);
/// "PATH: NEW": a file of the tree that the list does not name.
std::string new_file_line(std::string_view path);
/// "PATH: MOVED from LISTED": a listed file found under another name.
std::string moved_file_line(std::string_view path, std::string_view listed);

/// "verlix: LIST changed while it was read"
std::string changed_list_line(std::string_view list);
/// That a listing's paths share no directory, which the audit or --one-file-system needs.
std::string no_shared_directory_line(std::string_view list, bool for_the_audit);
/// That the audit walks TOP, found as the directory every path of LIST shares.
std::string audit_top_line(std::string_view top, std::string_view list);
/// "verlix: can't find the directory DIRECTORY: REASON": a root or tree top (of a compare too) is not there.
std::string missing_directory_line(std::string_view directory, std::string_view reason);
/// "verlix: PATH: REASON": why a listed file could not be read.
std::string unreadable_file_line(std::string_view path, const ChecksumResult& result);

/// What the summary of a check counts, and which of its counts it shows.
struct CheckSummary {
  uint64_t ok = 0;
  uint64_t checked = 0;
  uint64_t failed = 0;
  uint64_t corrupt = 0;
  uint64_t missing = 0;  ///< ignored ones included
  uint64_t unreadable = 0;
  uint64_t outside_root = 0;
  uint64_t new_files = 0;
  uint64_t moved = 0;
  uint64_t not_checked = 0;  ///< ambiguous ones included
  uint64_t ambiguous = 0;
  uint64_t malformed = 0;
  uint64_t excluded = 0;
  uint64_t excluded_from_walk = 0;
  bool tells_corrupt = false;  ///< only a listing with times can tell corruption from a change
  bool missing_ignored = false;
  bool has_root = false;  ///< shows what only a root can find
  bool audit = false;     ///< shows what only an audit can find
};

/// "verlix: OK of CHECKED files OK, ...; ... excluded" and a line end.
std::string check_summary_line(const CheckSummary& summary);
