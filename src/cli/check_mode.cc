// --check: reads the list (a file, or standard input for "-") and checks the
// files it names.
#include "cli/listing_request.h"
#include "cli/modes.h"
#include "platform/platform.h"
#include "modes/check.h"
#include "format/listing_parser.h"
#include "format/progress_line.h"
#include "support/line_stream.h"
#include "support/path.h"

// Turns the arguments of a check into a CheckRequest, runs check_listing over the opened list and
// maps its tally to an exit status. An optional argument of letters comes first, then exactly one
// list name. These, the paths and the opening of the list are settled before any checking, so a
// problem with one of them returns EXIT_NOT_COMPARED with nothing checked. The tally is judged in
// order: a check that could not be completed, a list with nothing to check, then the matches
// themselves.
ExitStatus run_check(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out) {
  const PathStyle style = native_path_style();
  OptionFlags options = 0;
  size_t first = 0;
  // A lone "-" is the list itself, so only a longer argument counts as letters: with "-a -"
  // `first` becomes 1 and one argument is left as the list, with "-" alone it stays 0.
  if (!arguments.empty() && arguments[0].starts_with('-') && arguments[0].size() > 1) {
    // 'd' and 'r' shape the walk of --new, as they shaped the listing's.
    if (!read_mode_letters(arguments[0], settings.new_files ? "adr" : "a", "--check", options, out))
      return EXIT_NOT_COMPARED;
    first = 1;
  }
  if (arguments.size() - first != 1) {
    write_mode_error(out, "--check takes one list (a listing or an SFV file, '-' for standard input)");
    return EXIT_NOT_COMPARED;
  }
  std::string current_directory;
  if (SystemError error = get_current_directory(current_directory)) {
    write_mode_error(out, "can't read the current directory: " + describe_error(error));
    return EXIT_NOT_COMPARED;
  }
  const std::string& list = arguments[first];
  CheckRequest request;
  request.list_name = list == "-" ? "standard input" : list;
  // "-" reaches LineStream::open as it stands; made absolute, it would turn into the path of a
  // file in the current directory.
  std::string path = list == "-" ? list : make_absolute(list, current_directory, style, get_drive_directory);
  // SFV names are relative to the list's folder; from standard input, to the current directory.
  request.list_folder = list == "-" ? current_directory : path.substr(0, directory_length(path, style));
  end_with_separator(request.list_folder, style);
  if (!settings.root.empty()) {
    request.root = make_absolute(settings.root, current_directory, style, get_drive_directory);
    end_with_separator(request.root, style);
  }
  std::unique_ptr<LineStream> lines;
  if (SystemError error = LineStream::open(path, lines)) {
    write_mode_error(out, "can't read ", request.list_name, ": " + describe_error(error));
    return EXIT_NOT_COMPARED;
  }
  request.mode = checksum_mode_of(options);
  request.quiet = settings.quiet;
  request.style = style;
  request.threads = settings.threads;
  request.exclusions = Exclusions(settings.exclusions, style);
  request.ignore_missing = settings.ignore_missing;
  request.one_file_system = settings.one_file_system;
  if (settings.new_files) {
    request.new_files = NewFileSearch{.pattern = settings.new_pattern.empty() ? "*.*" : settings.new_pattern,
                                      .recurse = (options & OPT_NO_RECURSE) == 0,
                                      .pattern_selects_directories = (options & OPT_DIR_PATTERN) != 0};
    if (list != "-") request.list_path = path;
  }
  ProgressLine progress(settings.progress && standard_error_is_terminal());
  // `progress` is local while `out` belongs to the caller, so the link is undone as soon as the
  // check returns; otherwise `out` would be left with a pointer to a destroyed object.
  out.share_terminal_with(&progress);
  CheckTally tally = check_listing(request, *lines, out, progress);
  out.share_terminal_with(nullptr);
  if (tally.directory_not_found || tally.list_incomplete) return EXIT_NOT_COMPARED;
  // Ambiguous lines are added because they are not part of checked() here: a list made up of them
  // alone still held something to check.
  if (tally.checked() + tally.ambiguous == 0) {
    write_mode_error(out, "", request.list_name, " holds no line to check");
    return EXIT_NOT_COMPARED;
  }
  // Passing over missing files must not let a check that found none pass.
  if (request.ignore_missing && tally.verified() == 0) {
    write_mode_error(out, "none of the files ", request.list_name, " names was found: nothing was verified");
    return EXIT_DIFFERENT;
  }
  return tally.matches() ? EXIT_SAME : EXIT_DIFFERENT;
}
