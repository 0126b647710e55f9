// Reading a file whole: for the pattern files that are read before the work
// they shape begins.
#pragma once

#include <string>

#include "platform/platform.h"

/// Appends every byte of the file at the absolute `path` to `text`: 0, or the
/// error (`text` may then hold what was read before it).
SystemError read_whole_file(const std::string& path, std::string& text);
