// Reading a file, or standard input, whole: for the lists and pattern files
// that are read before the work they describe begins.
#pragma once

#include <string>

#include "platform/platform.h"

/// Appends every byte of the file at the absolute `path` to `text`: 0, or the
/// error (`text` may then hold what was read before it).
SystemError read_whole_file(const std::string& path, std::string& text);

/// Appends every byte of standard input to `text`, as read_whole_file does.
SystemError read_whole_standard_input(std::string& text);
