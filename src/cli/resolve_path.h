// Turns a path argument into the directory to walk and the file pattern.
#pragma once

#include <string>

#include "platform/platform.h"

struct ResolvedPath {
  std::string directory;  ///< absolute (given a captured directory that is), ends in a separator
  std::string pattern;    ///< never empty
};

/// Splits `argument` in `style` and places it against `captured_directory`
/// (which has no trailing separator unless it is the root): no directory part
/// walks the captured directory, a rooted one is taken as given, any other is
/// taken below the captured directory. The pattern is the name and extension,
/// or "*.*" when the name before the extension is empty.
ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory,
                                   PathStyle style);
