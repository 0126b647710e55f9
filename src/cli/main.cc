// The main routine: the usage text, or the header and one walk for each group
// of an optional option argument and a path argument.
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/listing_request.h"
#include "cli/modes.h"
#include "cli/options.h"
#include "cli/path_argument.h"
#include "cli/resolve_path.h"
#include "cli/version.h"
#include "format/line_format.h"
#include "format/output.h"
#include "match/exclusions.h"
#include "modes/listing_mode.h"
#include "modes/sfv_listing.h"
#include "parallel/ordered_checksums.h"
#include "parallel/thread_count.h"
#include "platform/platform.h"

namespace {

void print_usage(OutputStream& out) {
  out.write("Syntax: VERLIX -<options> <filename/directory>\n\n");
  out.write("Options: a - Read files using ASCII mode instead of binary mode\n");
  out.write("         d - Wildcard path specified is for directories, not files\n");
  out.write("             Ex: -d D:\\PC* will CRC all directory names matching PC*\n");
  out.write("         l - Print the output in lowercase\n");
  out.write("         r - Don't recurse through sub directories\n");
  out.write("         s - Sort all filenames\n");
  out.write("             Note: Output will be printed in lowercase\n");
  out.write("\nNote: The option '-r' will override '-d'");
  out.write("\n      The option '-a' is designed for converting Unix LF characters\n");
}

OptionFlags read_option_argument(std::string_view argument, OutputStream& out, const LineFormat& format) {
  OptionFlags options = 0;
  for (char letter : argument.substr(1)) {
    switch (letter) {
      case 'a': options |= OPT_ASCII; break;
      case 'd': options |= OPT_DIR_PATTERN; break;
      case 'l': options |= OPT_LOWERCASE; break;
      case 'r': options |= OPT_NO_RECURSE; break;
      case 's': options |= OPT_SORT; break;
      default: out.write(format.message_line(std::string("Invalid option '") + letter + "' ignored")); break;
    }
  }
  return options;
}

void capture_current_directory(std::string& captured, OutputStream& out, const LineFormat& format) {
  SystemError error = get_current_directory(captured);
  if (error == 0) return;
  out.write(format.message_line("Unable to get the current working directory"));
  std::string report = "Error encounterd with _getcwd: : " + describe_error(error) + "\n";
  write_standard_error(report.data(), report.size());
  // With no earlier directory to fall back on, paths are taken from here.
  if (captured.empty()) captured.assign(1, '.');
}

void write_error_text(std::string_view text) { write_standard_error(text.data(), text.size()); }

/// What the run is doing, for the report when memory runs out.
struct Activity {
  std::string directory;   ///< the group being listed; empty before the first
  bool collecting = false;  ///< collecting its files for the sorted listing

  /// Tells on standard error what ran out of memory; allocates nothing.
  void report_out_of_memory() const {
    write_error_text("verlix: out of memory while ");
    if (directory.empty()) {
      write_error_text("starting\n");
      return;
    }
    write_error_text(collecting ? "collecting the files of " : "listing ");
    write_error_text(directory);
    write_error_text(collecting ? " for the sorted listing\n" : "\n");
  }
};

/// The groups of the command line, walked one after another.
class Run {
 public:
  Run(const std::vector<std::string>& arguments, const Settings& settings, OutputStream& out, Activity& activity)
      : arguments_(arguments),
        settings_(settings),
        format_(line_format(settings.format)),
        exclusions_(settings.exclusions, native_path_style()),
        out_(out),
        activity_(activity),
        progress_(settings.progress && standard_error_is_terminal()) {
    out_.share_terminal_with(&progress_);
  }
  ~Run() { out_.share_terminal_with(nullptr); }

  ExitStatus list_all() {
    OptionFlags options = 0;
    std::string captured_directory;
    for (size_t position = 0; position < arguments_.size(); ++position) {
      if (arguments_[position].starts_with('-')) {
        options = read_option_argument(arguments_[position], out_, format_);
        ++position;
      }
      const std::string* path = position < arguments_.size() ? &arguments_[position] : nullptr;
      if (PathArgumentProblem problem = check_path_argument(path); problem.status != EXIT_COMPLETE) {
        out_.write(format_.message_line(problem.message.substr(0, problem.message.size() - 1)));
        return problem.status;
      }
      capture_current_directory(captured_directory, out_, format_);
      ResolvedPath resolved = resolve_path_argument(*path, captured_directory, native_path_style());
      // Placed once, before the walk, so every path printed is complete.
      if (resolved.drive_relative) absolute_path(resolved.directory, resolved.directory);
      if (ExitStatus status = list_group(resolved, options); status != EXIT_COMPLETE) return status;
    }
    if (change_directory(captured_directory) != 0) return EXIT_RESTORE_FAILED;
    progress_.clear();
    return incomplete_ ? EXIT_INCOMPLETE : EXIT_COMPLETE;
  }

 private:
  ExitStatus list_group(const ResolvedPath& resolved, OptionFlags options) {
    activity_.directory = resolved.directory;
    // One pool for the whole run, its thread count decided by where the
    // first path argument lies.
    if (!checksums_) checksums_.emplace(thread_count(settings_.threads, resolved.directory), settings_.read_rules);
    // The names of an SFV file are relative to the directory its path argument names.
    const ListingRequest request =
        listing_request(settings_.format == OutputFormat::sfv ? enter_named_directory(resolved, native_path_style())
                                                              : resolved,
                        options, settings_, exclusions_, checksums_->threads());
    const ListingTally tally = list_files(request, *checksums_, out_, &progress_, activity_.collecting);
    if (tally.out_of_memory) return EXIT_OUT_OF_MEMORY;
    incomplete_ = incomplete_ || tally.incomplete;
    return out_.failed() ? EXIT_WRITE_ERROR : EXIT_COMPLETE;
  }

  const std::vector<std::string>& arguments_;
  const Settings& settings_;
  const LineFormat& format_;
  const Exclusions exclusions_;
  OutputStream& out_;
  Activity& activity_;
  ProgressLine progress_;
  std::optional<OrderedChecksums> checksums_;  ///< set up for the first group
  bool incomplete_ = false;  ///< an SFV file lacks a file
};

ExitStatus run(const std::vector<std::string>& all_arguments, OutputStream& out, Activity& activity) {
  const CommandLine command_line = read_command_line(all_arguments);
  if (!command_line.error.empty()) {
    write_error_text("verlix: " + command_line.error + "\n");
    return EXIT_BAD_LONG_OPTION;
  }
  const Settings& settings = command_line.settings;
  const std::vector<std::string>& arguments = command_line.group_arguments;
  switch (settings.mode) {
    case Mode::help:
      print_usage(out);
      out.write(LONG_OPTIONS_HELP);
      return EXIT_COMPLETE;
    case Mode::version: out.write("verlix " + std::string(VERLIX_VERSION) + "\n"); return EXIT_COMPLETE;
    case Mode::compare: return run_compare(settings, arguments, out);
    case Mode::check: return run_check(settings, arguments, out);
    case Mode::listing: break;
  }
  if (arguments.empty() || (arguments.size() == 1 && arguments[0].starts_with('-'))) {
    print_usage(out);
    return EXIT_USAGE;
  }
  if (settings.format == OutputFormat::sfv) {
    out.write(sfv_header(VERLIX_VERSION));
  } else {
    out.write(line_format(settings.format).header());
  }
  return Run(arguments, settings, out, activity).list_all();
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  OutputStream out(standard_output_is_terminal());
  Activity activity;
  int status;
  // The standard containers report exhausted memory by throwing; this is the
  // one place that catches it, so what was printed still goes out.
  try {
    status = run(command_line_arguments(argc, argv), out, activity);
  } catch (const std::bad_alloc&) {
    status = EXIT_OUT_OF_MEMORY;
  }
  out.flush();
  if (status == EXIT_OUT_OF_MEMORY) {
    activity.report_out_of_memory();
  } else if (out.failed()) {
    // A reader that closed the pipe wants no more output and no complaint about it.
    if (!is_reader_gone(out.error())) {
      std::string message = "verlix: error writing to standard output: " + describe_error(out.error()) + "\n";
      write_error_text(message);
    }
    status = EXIT_WRITE_ERROR;
  }
  exit_process(status);
}
