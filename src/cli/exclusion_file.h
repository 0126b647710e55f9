// The file of exclusion patterns that --exclude-from names: one pattern a
// line; empty lines, lines of blanks alone and lines that begin with '#' are
// left out. Lines end in LF or CR LF; the rest of a line is the pattern as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

/// Appends the patterns of the file's text `text` to `patterns`.
void read_exclusion_lines(std::string_view text, std::vector<std::string>& patterns);

/// Reads the file at `path` (one not absolute is placed against the current
/// directory by make_absolute) and appends its patterns: 0 or the error,
/// `patterns` then as it was.
SystemError read_exclusion_file(const std::string& path, PathStyle style, std::vector<std::string>& patterns);
