// --check: reads the list (a file, or standard input for "-") and checks the
// files it names.
#include <memory>

#include "cli/listing_request.h"
#include "cli/modes.h"
#include "platform/platform.h"
#include "modes/check.h"
#include "format/listing_parser.h"
#include "format/progress_line.h"
#include "parallel/ordered_checksums.h"
#include "parallel/thread_count.h"
#include "support/path.h"

namespace {

constexpr size_t READ_SIZE = 256 * 1024;

// The whole of standard input, or of the file at `path`.
SystemError read_list(const std::string& path, std::string& text) {
  std::unique_ptr<char[]> buffer(new char[READ_SIZE]);
  FileHandle file;
  if (path != "-") {
    if (SystemError error = open_file_at_path(path, file)) return error;
  }
  SystemError error = 0;
  while (true) {
    size_t got = 0;
    error = path == "-" ? read_standard_input(buffer.get(), READ_SIZE, got) : read_file(file, buffer.get(), READ_SIZE, got);
    if (error != 0 || got == 0) break;
    text.append(buffer.get(), got);
  }
  if (file.is_open()) close_file(file);
  return error;
}

// `path` made absolute against `current_directory`.
std::string absolute(const std::string& path, const std::string& current_directory, PathStyle style) {
  if (is_absolute_path(path, style)) return path;
  std::string joined = current_directory;
  if (!joined.ends_with(style == PathStyle::windows ? '\\' : '/')) joined += style == PathStyle::windows ? '\\' : '/';
  return joined + path;
}

}  // namespace

ExitStatus run_check(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out) {
  const PathStyle style = native_path_style();
  const char separator = style == PathStyle::windows ? '\\' : '/';
  OptionFlags options = 0;
  size_t first = 0;
  if (!arguments.empty() && arguments[0].starts_with('-') && arguments[0].size() > 1) {
    if (!read_mode_letters(arguments[0], "a", "--check", options)) return EXIT_NOT_COMPARED;
    first = 1;
  }
  if (arguments.size() - first != 1) {
    write_mode_error("--check takes one list (a listing or an SFV file, '-' for standard input)");
    return EXIT_NOT_COMPARED;
  }
  std::string current_directory;
  if (SystemError error = get_current_directory(current_directory)) {
    write_mode_error("can't read the current directory: " + describe_error(error));
    return EXIT_NOT_COMPARED;
  }
  const std::string& list = arguments[first];
  CheckRequest request;
  request.list_name = list == "-" ? "standard input" : list;
  std::string path = list == "-" ? list : absolute(list, current_directory, style);
  // SFV names are relative to the list's folder; from standard input, to the current directory.
  request.list_folder = list == "-" ? current_directory : path.substr(0, path.rfind(separator));
  if (!request.list_folder.ends_with(separator)) request.list_folder += separator;
  if (!settings.root.empty()) {
    request.root = absolute(settings.root, current_directory, style);
    if (!request.root.ends_with(separator)) request.root += separator;
  }
  std::string text;
  if (SystemError error = read_list(path, text)) {
    write_mode_error("can't read " + request.list_name + ": " + describe_error(error));
    return EXIT_NOT_COMPARED;
  }
  request.text = text;
  request.mode = checksum_mode_of(options);
  request.quiet = settings.quiet;
  request.style = style;
  request.exclusions = Exclusions(settings.exclusions, style);
  ProgressLine progress(settings.progress && standard_error_is_terminal());
  out.share_terminal_with(&progress);
  ListCheck check(request, out, progress);
  // The folder of the list's first file tells whether the files lie on a rotational disk.
  OrderedChecksums checksums(thread_count(settings.threads, check.first_folder()), settings.read_rules);
  CheckTally tally = check.run(checksums);
  out.share_terminal_with(nullptr);
  if (tally.checked() == 0) {
    write_mode_error(request.list_name + " holds no line to check");
    return EXIT_NOT_COMPARED;
  }
  return tally.all_ok() ? EXIT_SAME : EXIT_DIFFERENT;
}
