// The main routine: reads the long options and hands the rest of the command
// line to the mode they select, or prints the usage text; the one place that
// catches exhausted memory and reports a failed output.
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/mode_arguments.h"
#include "cli/output_file.h"
#include "cli/version.h"
#include "format/output.h"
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

// Before the output stream exists there is no status line to keep clear.
void write_error_text(std::string_view text) { write_standard_error(text.data(), text.size()); }

ExitStatus run(const CommandLine& command_line, OutputStream& out, Activity& activity) {
  const Settings& settings = command_line.settings;
  if (settings.progress && standard_error_is_terminal()) out.show_progress();
  const std::vector<std::string>& arguments = command_line.group_arguments;
  switch (settings.mode) {
    case Mode::help:
      print_usage(out);
      out.write(LONG_OPTIONS_HELP);
      return EXIT_COMPLETE;
    case Mode::version: out.write("verlix " + std::string(VERLIX_VERSION) + "\n"); return EXIT_COMPLETE;
    case Mode::compare: return run_compare(settings, arguments, out);
    case Mode::check: return run_check(settings, arguments, out);
    case Mode::merge: return run_merge(arguments, out);
    case Mode::listing: break;
  }
  // --files-from names the files: letters alone, or nothing, are enough then.
  if (settings.files_from.empty() &&
      (arguments.empty() || (arguments.size() == 1 && arguments[0].starts_with('-')))) {
    print_usage(out);
    return EXIT_USAGE;
  }
  return run_listing(settings, arguments, out, activity);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  Activity activity;
  CommandLine command_line;
  // The standard containers report exhausted memory by throwing; these are
  // the places that catch it, so what was printed still goes out.
  try {
    command_line = read_command_line(command_line_arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    write_error_text("verlix: out of memory while starting\n");
    exit_process(EXIT_OUT_OF_MEMORY);
  }
  if (!command_line.error.empty()) {
    write_error_text(command_line.error);
    exit_process(EXIT_BAD_LONG_OPTION);
  }
  const Settings& settings = command_line.settings;
  std::optional<OutputFile> file;
  if (!settings.output.empty()) {
    file = output_file_for(settings.output, settings.shard.value_or(Shard{}), native_path_style());
    if (SystemError error = redirect_standard_output(file->partial)) {
      write_error_text("verlix: can't write " + file->partial + ": " + describe_error(error) + "\n");
      exit_process(EXIT_WRITE_ERROR);
    }
  }
  OutputStream out(standard_output_is_terminal());
  int status;
  try {
    status = run(command_line, out, activity);
  } catch (const std::bad_alloc&) {
    status = EXIT_OUT_OF_MEMORY;
  }
  out.clear_progress();
  out.flush();
  if (status == EXIT_OUT_OF_MEMORY) {
    activity.report_out_of_memory(out);
  } else if (out.failed()) {
    // A reader that closed the pipe wants no more output and no complaint about it.
    if (!is_reader_gone(out.error())) {
      out.write_error("verlix: error writing to " + (file ? file->partial : std::string("standard output")) + ": " +
                      describe_error(out.error()) + "\n");
    }
    status = EXIT_WRITE_ERROR;
  }
  if (file) status = finish_output_file(*file, settings.mode, status);
  exit_process(status);
}
