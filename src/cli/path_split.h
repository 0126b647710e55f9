// Lexical splitting of a path into drive, directory part, file name and
// extension, for either path style, so both can be tested on any host.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

struct PathParts {
  std::string drive;      ///< "X:" or empty
  std::string directory;  ///< up to and including the last separator, or empty
  std::string file_name;  ///< the name before its last dot
  std::string extension;  ///< from the name's last dot, dot included, or empty
};

PathParts split_path(std::string_view path, PathStyle style);
