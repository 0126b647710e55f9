// The main routine: reads the long options and hands the rest of the command
// line to the mode they select, or prints the usage text; the one place that
// ends the run when memory runs out and reports a failed output.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/long_options.h"
#include "cli/mode_arguments.h"
#include "cli/output_file.h"
#include "cli/version.h"
#include "format/output.h"
#include "platform/platform.h"
#include "support/out_of_memory.h"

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

ExitStatus run(const CommandLine& command_line, OutputStream& out, Activity& activity) {
  const Settings& settings = command_line.settings;
  if (settings.progress && standard_error_is_terminal()) out.show_progress();
  const std::vector<std::string>& arguments = command_line.group_arguments;
  switch (settings.mode) {
    case Mode::help:
      print_usage(out);
      out.write(long_options_help());
      return EXIT_COMPLETE;
    case Mode::version: out.write("verlix " + std::string(VERLIX_VERSION) + "\n"); return EXIT_COMPLETE;
    case Mode::compare: activity.enter("comparing the trees"); return run_compare(settings, arguments, out);
    case Mode::check: activity.enter("checking the list"); return run_check(settings, arguments, out);
    case Mode::merge: activity.enter("merging the parts"); return run_merge(arguments, out);
    case Mode::listing: break;
  }
  // --files-from names the files: letters alone, or nothing, are enough then.
  if (settings.files_from.empty() && (arguments.empty() || (arguments.size() == 1 && arguments[0].starts_with('-')))) {
    print_usage(out);
    return EXIT_USAGE;
  }
  return run_listing(settings, arguments, out, activity);
}

/// What the run has and does, for its end when memory runs out.
struct RunState {
  Activity activity;
  OutputStream* out = nullptr;       ///< once made
  const OutputFile* file = nullptr;  ///< with --output
  std::string not_written;           ///< the message that says the file is not written
};

void end_out_of_memory(void* context) {
  RunState& run = *static_cast<RunState*>(context);
  const std::string_view message = run.activity.out_of_memory_message.empty()
                                       ? "verlix: out of memory while starting\n"
                                       : std::string_view(run.activity.out_of_memory_message);
  if (run.out == nullptr) {
    write_error_text(message);
  } else {
    run.out->write_out_when_memory_ran_out(message);
  }
  if (run.file == nullptr) return;
  remove_file(run.file->partial);
  write_error_text(run.not_written);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  RunState state;
  end_run_when_memory_runs_out(EXIT_OUT_OF_MEMORY, end_out_of_memory, &state);
  const CommandLine command_line = read_command_line(command_line_arguments(argc, argv));
  if (!command_line.error.empty()) {
    write_error_text(command_line.error);
    exit_process(EXIT_BAD_LONG_OPTION);
  }
  const Settings& settings = command_line.settings;
  std::optional<OutputFile> file;
  if (!settings.output.empty()) {
    file = output_file_for(settings.output, settings.shard.value_or(Shard{}));
    if (SystemError error = open_output_file(*file, native_path_style())) {
      write_error_text("verlix: can't write a file beside " + file->path + ": " + describe_error(error) + "\n");
      exit_process(EXIT_WRITE_ERROR);
    }
    state.file = &*file;
    state.not_written = not_written_message(*file, EXIT_OUT_OF_MEMORY);
  }
  OutputStream out(standard_output_is_terminal());
  state.out = &out;
  int status = run(command_line, out, state.activity);
  out.clear_progress();
  out.flush();
  if (out.failed()) {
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
