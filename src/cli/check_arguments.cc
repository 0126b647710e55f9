// The arguments of --check: the letters and the list (a file, or standard
// input for "-"), read into a request for the check mode (modes/check.h),
// whose tally becomes the exit status.
#include "cli/listing_request.h"
#include "cli/mode_arguments.h"
#include "format/list_reader.h"
#include "modes/check.h"
#include "platform/platform.h"
#include "support/line_stream.h"
#include "support/path.h"

namespace {

// The list as the audit knows it, whatever way its path was spelt; none when
// the system can't tell.
std::optional<ListItself> list_itself(const std::string& path) {
  ListItself itself;
  FileStamp stamp;
  if (identify_file(path, itself.identity) != 0 || look_at_entry(nullptr, path, stamp, itself.regular) != 0)
    return std::nullopt;
  itself.size = stamp.size;
  return itself;
}

}  // namespace

ExitStatus run_check(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out) {
  const PathStyle style = native_path_style();
  // 'd' and 'r' shape the walk of --new, as they shaped the listing's.
  const ModeSyntax syntax{.mode = "--check",
                          .letters = settings.new_files ? "adr" : "a",
                          .paths = 1,
                          .wrong_count =
                              "--check takes one list (a listing, an SFV file or a list of coreutils' "
                              "forms, '-' for standard input)"};
  ModeArguments read;
  if (!read_mode_arguments(arguments, syntax, out, read)) return EXIT_NOT_COMPARED;
  const OptionFlags options = read.options;
  const std::string& current_directory = read.current_directory;
  const std::string& list = read.paths[0];
  CheckRequest request;
  request.list_name = list == "-" ? "standard input" : list;
  std::string path = list == "-" ? list : make_absolute(list, current_directory, style, get_drive_directory);
  // Relative names are relative to the list's folder; from standard input, to the current directory.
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
  // A pipe or FIFO (`<(...)` names one in /dev/fd) is no folder of files:
  // its names are taken as standard input's are. Only a regular file can be read twice.
  if (!lines->can_read_twice()) {
    request.list_folder = current_directory;
    end_with_separator(request.list_folder, style);
  }
  request.mode = checksum_mode_of(options);
  request.quiet = settings.quiet;
  request.style = style;
  request.threads = settings.threads;
  request.read_rules = settings.read_rules;
  request.exclusions = Exclusions(settings.exclusions, style);
  request.shard = settings.shard.value_or(Shard{});
  request.ignore_missing = settings.ignore_missing;
  request.one_file_system = settings.one_file_system;
  if (settings.new_files) {
    request.new_files = NewFileSearch{.pattern = settings.new_pattern.empty() ? "*.*" : settings.new_pattern,
                                      .recurse = (options & OPT_NO_RECURSE) == 0,
                                      .pattern_selects_directories = (options & OPT_DIR_PATTERN) != 0};
    if (list != "-") request.list_itself = list_itself(path);
  }
  CheckTally tally = check_list(request, *lines, out);
  if (tally.directory_not_found || tally.list_incomplete) return EXIT_NOT_COMPARED;
  // A shard whose share is empty has nothing wrong to report.
  if (tally.checked() + tally.ambiguous == 0 && tally.other_shards == 0) {
    write_mode_error(out, "", request.list_name, " holds no line to check");
    return EXIT_NOT_COMPARED;
  }
  // Passing over missing files must not let a check that found none pass.
  // Of several shards the first says so, and only when no shard finds one.
  if (request.ignore_missing && tally.verified() == 0 && request.shard.prints_messages() &&
      !tally.found_in_other_shards) {
    write_mode_error(out, "none of the files ", request.list_name, " names was found: nothing was verified");
    return EXIT_DIFFERENT;
  }
  return tally.matches() ? EXIT_SAME : EXIT_DIFFERENT;
}
