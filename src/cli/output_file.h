// --output: the run writes a file beside the one named, which takes the name
// only once the run has come to its end, so a run that fails or is killed
// leaves nothing under that name, and a reader of it never sees part of one.
// That file is new, under a name no one can foresee, so no file or link that
// another user put in a shared folder is ever written through, and no two
// runs share one.
#pragma once

#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "platform/platform.h"

struct OutputFile {
  std::string path;     ///< the name the finished file takes
  std::string partial;  ///< written meanwhile: ".NAME.XXXXXXXXXXXX.partial" in the same directory, once open
};

/// The file that --output `pattern` names for `shard` ("{shard}" replaced).
OutputFile output_file_for(std::string_view pattern, const Shard& shard);

/// Creates the partial file of `file`, with twelve random letters and digits
/// in its name, and points standard output at it: 0 or the error.
SystemError open_output_file(OutputFile& file, PathStyle style);

/// Whether a run of `mode` that ended with `status` wrote all of its output:
/// a listing that came to its end (an SFV file that lacks a file included),
/// a check's or compare's verdict, a merge.
bool output_is_whole(Mode mode, int status);

/// What says on standard error that the run, ended with `status`, left no file.
std::string not_written_message(const OutputFile& file, int status);

/// Gives the partial file its name when the output is whole, and removes it
/// otherwise, saying so on standard error. The status to end with: `status`,
/// or EXIT_WRITE_ERROR when the file could not be put in place.
int finish_output_file(const OutputFile& file, Mode mode, int status);
