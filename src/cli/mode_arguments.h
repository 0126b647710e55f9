// The arguments of each mode, read and handed to the mode that runs: the
// listing, comparing two trees, checking a list of checksums; and what their
// arguments share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "format/activity.h"
#include "format/output.h"

/// [-LETTERS] PATH [[-LETTERS] PATH ...]: the header, then one walk per group.
ExitStatus run_listing(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out,
                       Activity& activity);

/// --compare [-LETTERS] PATH_A PATH_B
ExitStatus run_compare(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out);

/// --check [-a] LIST
ExitStatus run_check(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out);

/// --merge PART...
ExitStatus run_merge(const std::vector<std::string>& parts, OutputStream& out);

/// Writes `text` on standard error at once, not through an output stream:
/// before there is one, or after it is done.
void write_error_text(std::string_view text);

/// Writes "verlix: TEXT" and a line end on standard error, through `out`.
void write_mode_error(OutputStream& out, std::string_view text);

/// Writes "verlix: BEFORE NAME AFTER" and a line end on standard error,
/// through `out`, the name escaped as a listing escapes it.
void write_mode_error(OutputStream& out, std::string_view before, std::string_view name, std::string_view after);

/// What a mode other than the listing takes after its long options.
struct ModeSyntax {
  std::string_view mode;         ///< "--check", for the messages
  std::string_view letters;      ///< the letters a first option argument may hold; empty: it takes none
  size_t paths = 0;              ///< how many path arguments it takes; 0: any number, checked before
  std::string_view wrong_count;  ///< the message when it is given another number of them
};

/// A mode's arguments, read by `read_mode_arguments`.
struct ModeArguments {
  OptionFlags options = 0;
  std::vector<std::string> paths;  ///< as given
  std::string current_directory;
};

/// Reads the letters and the path arguments that `syntax` describes, and the
/// current directory: false, after a message, when any of them is not right.
bool read_mode_arguments(const std::vector<std::string>& arguments, const ModeSyntax& syntax, OutputStream& out,
                         ModeArguments& read);
