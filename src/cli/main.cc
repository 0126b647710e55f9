// The main routine: the usage text, or the header and one walk for each group
// of an optional option argument and a path argument.
#include <string>

#include "cli/options.h"
#include "cli/resolve_path.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "walk/sorted_files.h"
#include "walk/walk_directory.h"

namespace {

void print_usage() {
  print_text("Syntax: VERLIX -<options> <filename/directory>\n\n");
  print_text("Options: a - Read files using ASCII mode instead of binary mode\n");
  print_text("         d - Wildcard path specified is for directories, not files\n");
  print_text("             Ex: -d D:\\PC* will CRC all directory names matching PC*\n");
  print_text("         l - Print the output in lowercase\n");
  print_text("         r - Don't recurse through sub directories\n");
  print_text("         s - Sort all filenames\n");
  print_text("             Note: Output will be printed in lowercase\n");
  print_text("\nNote: The option '-r' will override '-d'");
  print_text("\n      The option '-a' is designed for converting Unix LF characters\n");
}

void read_option_argument(const char* argument) {
  g_options = 0;
  for (const char* letter = argument + 1; *letter != '\0'; ++letter) {
    switch (*letter) {
      case 'a': g_options |= OPT_ASCII; break;
      case 'd': g_options |= OPT_DIR_PATTERN; break;
      case 'l': g_options |= OPT_LOWERCASE; break;
      case 'r': g_options |= OPT_NO_RECURSE; break;
      case 's': g_options |= OPT_SORT; break;
      default: print_format("Invalid option '%c' ignored\n", *letter); break;
    }
  }
}

// Ends the process when the path argument is not acceptable.
void check_path_argument(const char* argument) {
  if (argument == nullptr) {
    print_text("Filepath argument missing.\n");
    end_process(4);
  }
  std::string path = argument;
  if (path.size() >= 2 && path.ends_with("\\\\")) {
    print_text("An invalid backslash character was detected in the filepath.\n");
    end_process(2);
  }
  if (path[0] == '.') {
    print_text("Relative paths are not supported.\n");
    end_process(3);
  }
}

void capture_current_directory(std::string& captured) {
  int error_number = get_current_directory(captured);
  if (error_number == 0) return;
  print_text("Unable to get the current working directory\n");
  std::string report = "Error encounterd with _getcwd: : " + describe_error(error_number) + "\n";
  write_standard_error(report.data(), report.size());
  // With no earlier directory to fall back on, paths are taken from here.
  if (captured.empty()) captured.assign(1, '.');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 2 && argv[1][0] == '-')) {
    print_usage();
    end_process(1);
  }
  print_text(" CRC 32     File Size   Filename\n");
  print_text("-------------------------------------------------\n");

  std::string captured_directory;
  for (int position = 1; position < argc; ++position) {
    if (argv[position][0] == '-') {
      read_option_argument(argv[position]);
      ++position;
    }
    check_path_argument(argv[position]);  // argv[argc] is null
    capture_current_directory(captured_directory);
    ResolvedPath resolved = resolve_path_argument(argv[position], captured_directory);
    walk_directory(resolved.directory, resolved.pattern);
    // Each path argument gets its own sorted listing, whatever the walk found.
    if (g_options & OPT_SORT) {
      report_sorted();
      clear_tree();
    }
  }
  end_process(change_directory(captured_directory) == 0 ? 0 : -1);
}
