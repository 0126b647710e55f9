/*
 * Carries --output from pattern to finished file. Opening redirects standard output to a new
 * partial file, so it comes before the run writes anything; finishing comes after the last flush
 * and either renames that file or removes it, judged by mode and exit status.
 */
#include "cli/output_file.h"

#include "cli/exit_status.h"
#include "cli/mode_arguments.h"
#include "cli/shard_option.h"
#include "support/path.h"

OutputFile output_file_for(std::string_view pattern, const Shard& shard) {
  return {output_path_of_shard(pattern, shard), ""};
}

SystemError open_output_file(OutputFile& file, PathStyle style) {
  // Finds where the last part of the path begins: 4 for "out/a.txt", 0 when there is no separator.
  // The partial file thus shares the directory of the final one.
  size_t name = file.path.size();
  while (name > 0 && !is_separator(file.path[name - 1], style)) --name;
  // Another name is drawn should one be taken, by chance or by someone who guessed.
  constexpr int TRIES = 16;
  SystemError error = 0;
  for (int attempt = 0; attempt < TRIES; ++attempt) {
    unsigned char random[12];
    if ((error = random_bytes(random, sizeof random)) != 0) return error;
    // Hidden, so neither verlix nor a shell's '*' picks up one that a killed run left.
    file.partial = file.path.substr(0, name) + "." + file.path.substr(name) + ".";
    // The 32 characters divide the 256 byte values evenly, so none is favoured: byte 200 gives 200
    // % 32 = 8, an 'i'.
    for (unsigned char byte : random) file.partial += "abcdefghijklmnopqrstuvwxyz234567"[byte % 32];
    file.partial += ".partial";
    error = redirect_standard_output_to_new_file(file.partial);
    // Only a taken name is worth another draw; success or any other error ends the loop. If all 16
    // names are taken, that error is returned.
    if (!is_name_taken(error)) break;
  }
  if (error != 0) file.partial.clear();
  return error;
}

bool output_is_whole(Mode mode, int status) {
  switch (mode) {
    case Mode::listing: return status == EXIT_COMPLETE || status == EXIT_INCOMPLETE;
    case Mode::compare:
    case Mode::check: return status == EXIT_SAME || status == EXIT_DIFFERENT || status == EXIT_NOT_COMPARED;
    case Mode::merge:
    case Mode::help:
    case Mode::version: break;
  }
  return status == EXIT_COMPLETE;
}

std::string not_written_message(const OutputFile& file, int status) {
  // Shows the low eight bits, as a POSIX shell would see them: -1 reads as 255.
  return "verlix: " + file.path + " is not written, as the run did not come to its end (status " +
         std::to_string(status & 0xFF) + ")\n";
}

int finish_output_file(const OutputFile& file, Mode mode, int status) {
  if (!output_is_whole(mode, status)) {
    remove_file(file.partial);
    write_error_text(not_written_message(file, status));
    // The run's own status is kept, since it says why there is no file.
    return status;
  }
  if (SystemError error = put_redirected_output_in_place(file.partial, file.path)) {
    remove_file(file.partial);
    write_error_text("verlix: can't give " + file.partial + " the name " + file.path + ": " + describe_error(error) +
                     "\n");
    return EXIT_WRITE_ERROR;
  }
  return status;
}
