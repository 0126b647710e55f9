// What the modes share on the command line: their option letters, their
// messages and the help text of the long options.
#include "cli/mode_arguments.h"

#include "format/escaped_line.h"
#include "support/out_of_memory.h"

const char* const LONG_OPTIONS_HELP =
    "\nLong options (anywhere on the line):\n"
    "  --compare [-adr] PATH_A PATH_B   list the files that differ between two trees\n"
    "  --check [-a] LIST [--root DIR]   check the files a listing, SFV file or coreutils list names\n"
    "                                   (plain or JSON; LIST '-' is standard input)\n"
    "                                   a JSON listing tells CORRUPT (same size and time) from FAILED\n"
    "  --root DIR                       with --check, the files are under DIR\n"
    "  --quiet                          with --check, print only the problems\n"
    "  --new                            with --check [-adr], also report new and moved files\n"
    "  --new-pattern PATTERN            with --new, only the files whose names PATTERN selects\n"
    "  --ignore-missing                 with --check, pass over listed files that are gone\n"
    "  --format listing                 write the listing, as without --format\n"
    "  --format sfv                     write an SFV file instead of a listing\n"
    "  --format jsonl                   write one JSON object per line\n"
    "  --format bsd                     write BSD tags, CRC32 (NAME) = CRC, instead of a listing\n"
    "  --reuse OLD                      take a file's CRC from OLD, an earlier JSON listing,\n"
    "                                   unread, while its path, size and times match OLD's\n"
    "                                   (corruption then goes unseen: --check the listing finds it)\n"
    "  --exclude PATTERN                leave out the files and directories it matches\n"
    "  --exclude-from FILE              the same for each pattern in FILE, one a line\n"
    "  --one-file-system                enter no directory on another file system\n"
    "  --files-from FILE                list the files FILE names, one a line ('-': standard input)\n"
    "  --null                           with --files-from, the names end in NUL, not a line end\n"
    "  --shard I/N                      list, check or compare shard I of N of the files\n"
    "  --shard auto                     the shard Slurm, Open MPI or a PMI launcher gives\n"
    "  --output PATH                    replace PATH once the output is whole; {shard} is the shard\n"
    "  --merge PART...                  join the parts of a sharded listing into one\n"
    "  --progress                       a status line on standard error when it is a terminal\n"
    "  --threads N                      checksum on N threads\n"
    "  --read-twice                     read every file twice; list it only when both reads agree\n"
    "  --help                           print this text\n"
    "  --version                        print verlix's version\n";

void write_mode_error(OutputStream& out, std::string_view text) { write_mode_error(out, text, "", ""); }

void write_mode_error(OutputStream& out, std::string_view before, std::string_view name, std::string_view after) {
  out.write_error(name_line(std::string("verlix: ").append(before), name, after));
}

bool read_mode_letters(const std::string& argument, std::string_view allowed, std::string_view mode,
                       OptionFlags& options, OutputStream& out) {
  options = 0;
  for (char letter : std::string_view(argument).substr(1)) {
    if (allowed.find(letter) == std::string_view::npos) {
      std::string text = std::string(mode) + " takes only the letters '" + std::string(allowed) + "'";
      write_mode_error(out, text);
      return false;
    }
    switch (letter) {
      case 'a': options |= OPT_ASCII; break;
      case 'd': options |= OPT_DIR_PATTERN; break;
      case 'r': options |= OPT_NO_RECURSE; break;
    }
  }
  return true;
}

void Activity::enter(std::string_view doing) {
  std::string message = std::string("verlix: out of memory while ").append(doing).append("\n");
  const OutputLock lock;
  out_of_memory_message.swap(message);
}

void Activity::enter_group(std::string_view directory) {
  std::string message = name_line("verlix: out of memory while listing ", directory, "");
  const OutputLock lock;
  out_of_memory_message.swap(message);
}
