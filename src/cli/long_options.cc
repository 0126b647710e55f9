/*
 * Holds the table of long options and lays it out as help text. The same rows serve callers that
 * look options up and the loop that prints them, so a changed row changes both. The layout relies
 * on each row's left part being shorter than the text column.
 */
#include "cli/long_options.h"

namespace {

// A row with an empty name continues the text of the row above, so row order matters and such a
// row must stay right below its option. Rows that repeat a name, as --format and --shard do, agree
// on whether a value follows.
constexpr LongOption LONG_OPTIONS[] = {
    {"--compare", "[-adr] PATH_A PATH_B", false, "list the files that differ between two trees"},
    {"--check", "[-a] LIST [--root DIR]", false, "check the files a listing, SFV file or coreutils list names"},
    {"", "", false, "(plain or JSON; LIST '-' is standard input)"},
    {"", "", false, "a JSON listing tells CORRUPT (same size and time) from FAILED"},
    {"--root", "DIR", true, "with --check, the files are under DIR"},
    {"--quiet", "", false, "with --check, print only the problems"},
    {"--new", "", false, "with --check [-adr], also report new and moved files"},
    {"--new-pattern", "PATTERN", true, "with --new, only the files whose names PATTERN selects"},
    {"--ignore-missing", "", false, "with --check, pass over listed files that are gone"},
    {"--format", "listing", true, "write the listing, as without --format"},
    {"--format", "sfv", true, "write an SFV file instead of a listing"},
    {"--format", "jsonl", true, "write one JSON object per line"},
    {"--format", "bsd", true, "write BSD tags, CRC32 (NAME) = CRC, instead of a listing"},
    {"--reuse", "OLD", true, "take a file's CRC from OLD, an earlier JSON listing,"},
    {"", "", false, "unread, while its path, size and times match OLD's"},
    {"", "", false, "(corruption then goes unseen: --check the listing finds it)"},
    {"--exclude", "PATTERN", true, "leave out the files and directories it matches"},
    {"--exclude-from", "FILE", true, "the same for each pattern in FILE, one a line"},
    {"--one-file-system", "", false, "enter no directory on another file system"},
    {"--files-from", "FILE", true, "list the files FILE names, one a line ('-': standard input)"},
    {"--null", "", false, "with --files-from, the names end in NUL, not a line end"},
    {"--shard", "I/N", true, "list, check or compare shard I of N of the files"},
    {"--shard", "auto", true, "the shard Slurm, Open MPI or a PMI launcher gives"},
    {"--output", "PATH", true, "replace PATH once the output is whole; {shard} is the shard"},
    {"--merge", "PART...", false, "join the parts of a sharded listing into one"},
    {"--progress", "", false, "a status line on standard error when it is a terminal"},
    {"--threads", "N", true, "checksum on N threads"},
    {"--read-twice", "", false, "read every file twice; list it only when both reads agree"},
    {"--help", "", false, "print this text"},
    {"--version", "", false, "print verlix's version"},
};

// Where the text of each row begins.
constexpr size_t TEXT_COLUMN = 35;

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. It
// includes the continuation rows with empty names, which a search by name has to pass over.
std::span<const LongOption> long_options() { return LONG_OPTIONS; }

std::string long_options_help() {
  std::string help = "\nLong options (anywhere on the line):\n";
  for (const LongOption& option : LONG_OPTIONS) {
    // A continuation row adds nothing to these two spaces, so after padding its text lines up
    // under the text above.
    std::string line = "  ";
    line.append(option.name);
    if (!option.arguments.empty()) line.append(" ").append(option.arguments);
    // Pads to the column, but would also cut a longer line. "--root DIR" fills 12 characters and
    // gets 23 spaces; the longest rows, --compare and --check, fill 32 and keep 3.
    line.resize(TEXT_COLUMN, ' ');
    help.append(line).append(option.text).append("\n");
  }
  return help;
}
