// The modes that long options select besides the listing: comparing two
// trees, checking a list of checksums, and the texts about verlix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "format/output.h"

/// --compare [-LETTERS] PATH_A PATH_B
ExitStatus run_compare(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out);

/// --check [-a] LIST
ExitStatus run_check(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out);

/// --merge PART...
ExitStatus run_merge(const std::vector<std::string>& parts, OutputStream& out);

/// The long options, for --help after the usage text.
extern const char* const LONG_OPTIONS_HELP;

/// Writes "verlix: TEXT" and a line end on standard error.
void write_mode_error(std::string_view text);

/// Reads the option letters of `argument` (which begins with '-') for a mode
/// that takes only `allowed`: false, after a message naming `mode`, for any other.
bool read_mode_letters(const std::string& argument, std::string_view allowed, std::string_view mode,
                       OptionFlags& options);
