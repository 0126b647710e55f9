// What the modes share on the command line: their option letters, their
// messages and the help text of the long options.
#include "cli/modes.h"

#include "platform/platform.h"

const char* const LONG_OPTIONS_HELP =
    "\nLong options (anywhere on the line):\n"
    "  --compare [-adr] PATH_A PATH_B   list the files that differ between two trees\n"
    "  --check [-a] LIST [--root DIR]   check the files a listing or an SFV file names\n"
    "                                   (LIST '-' is standard input)\n"
    "  --quiet                          with --check, print only the problems\n"
    "  --format sfv                     write an SFV file instead of a listing\n"
    "  --format jsonl                   write one JSON object per line\n"
    "  --exclude PATTERN                leave out the files and directories it matches\n"
    "  --exclude-from FILE              the same for each pattern in FILE, one a line\n"
    "  --one-file-system                enter no directory on another file system\n"
    "  --progress                       a status line on standard error when it is a terminal\n"
    "  --threads N                      checksum on N threads\n"
    "  --read-twice                     read every file twice; list it only when both reads agree\n"
    "  --help, --version\n";

void write_mode_error(std::string_view text) {
  std::string line = "verlix: " + std::string(text) + "\n";
  write_standard_error(line.data(), line.size());
}

bool read_mode_letters(const std::string& argument, std::string_view allowed, std::string_view mode,
                       OptionFlags& options) {
  options = 0;
  for (char letter : std::string_view(argument).substr(1)) {
    if (allowed.find(letter) == std::string_view::npos) {
      std::string text = std::string(mode) + " takes only the letters '" + std::string(allowed) + "'";
      write_mode_error(text);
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
