// The file of exclusion patterns that --exclude-from names: one pattern a
// line; empty lines, lines of blanks alone and lines that begin with '#' are
// left out. Lines end in LF or CR LF; the rest of a line is the pattern as it stands.
// It is read as a list is, so a line past a list's longest ends the reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

/// Appends the patterns of the file's text `text` to `patterns`.
void read_exclusion_lines(std::string_view text, std::vector<std::string>& patterns);

/// Reads the file at `path` (one not absolute is placed against the current
/// directory by make_absolute) a line at a time and appends its patterns:
/// empty, or the message that says why it can't be read (a read that failed,
/// a line longer than a list's longest), `patterns` then as it was.
std::string read_exclusion_file(const std::string& path, PathStyle style, std::vector<std::string>& patterns);
