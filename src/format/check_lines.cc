/*
 * Words the lines of a check by passing each name to the helpers of escaped_line.h apart from the
 * fixed text around it, so that the helpers can tell what to escape. The functions keep no state
 * and return whole lines with their line end, leaving the writing to the caller. The summary names
 * no file and is put together here directly.
 */
#include "format/check_lines.h"

#include "format/escaped_line.h"
#include "format/read_failure.h"

std::string verdict_line(std::string_view path, CheckVerdict verdict) {
  // Indexed by the verdict's value, so the words must stand in the order of CheckVerdict:
  // outside_root, the seventh, takes WORDS[6]. A verdict added in the middle needs its word at the
  // same place.
  static constexpr std::string_view WORDS[] = {": OK",        ": FAILED",     ": CORRUPT",     ": MISSING",
                                               ": AMBIGUOUS", ": UNREADABLE", ": OUTSIDE ROOT"};
  return name_line("", path, WORDS[static_cast<int>(verdict)]);
}

std::string new_file_line(std::string_view path) { return name_line("", path, ": NEW"); }

std::string moved_file_line(std::string_view path, std::string_view listed) {
  return two_name_line("", path, ": MOVED from ", listed);
}

std::string changed_list_line(std::string_view list) {
  return name_line("verlix: ", list, " changed while it was read");
}

std::string no_shared_directory_line(std::string_view list, bool for_the_audit) {
  return name_line("verlix: ", list,
                   for_the_audit ? ": its paths share no directory to walk; give --root"
                                 : ": its paths share no directory; give --root");
}

std::string audit_top_line(std::string_view top, std::string_view list) {
  // Text follows the second name too, which two_name_line() has no room for, so the pieces are
  // listed here.
  return escaped_line({{"verlix: --new walks "},
                       name_piece(top),
                       {", the deepest directory that holds every path of "},
                       name_piece(list),
                       {"; no file outside it is called new"}});
}

std::string missing_directory_line(std::string_view directory, std::string_view reason) {
  return name_line("verlix: can't find the directory ", directory, std::string(": ").append(reason));
}

std::string unreadable_file_line(std::string_view path, const ChecksumResult& result) {
  // The joined string is a temporary that lives until the call returns, so the view of it that
  // name_line() gets stays valid.
  return name_line("verlix: ", path, std::string(": ").append(read_failure_text(result, FailureWording::reason)));
}

std::string check_summary_line(const CheckSummary& summary) {
  auto count = [](uint64_t n) { return std::to_string(n); };
  std::string text =
      "verlix: " + count(summary.ok) + " of " + count(summary.checked) + " files OK, " + count(summary.failed) +
      " FAILED, " + (summary.tells_corrupt ? count(summary.corrupt) + " CORRUPT, " : "") + count(summary.missing) +
      " MISSING" + (summary.missing_ignored ? " (ignored), " : ", ") + count(summary.unreadable) + " UNREADABLE";
  // The flags decide what is shown, not the counts: a check with a root and nothing outside it
  // still says "0 OUTSIDE ROOT".
  if (summary.has_root) text += ", " + count(summary.outside_root) + " OUTSIDE ROOT";
  if (summary.audit) text += ", " + count(summary.new_files) + " NEW, " + count(summary.moved) + " MOVED";
  // The ambiguous lines stand in brackets because not_checked already includes them; adding the
  // two would count them twice.
  text += "; " + count(summary.not_checked) + " lines not checked (" + count(summary.ambiguous) + " AMBIGUOUS), " +
          count(summary.malformed) + " malformed, " + count(summary.excluded) + " excluded";
  if (summary.audit) text += ", " + count(summary.excluded_from_walk) + " excluded from the walk";
  return text + "\n";
}
