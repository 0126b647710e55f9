// Turns a path argument into the directory to walk and the file pattern.
#pragma once

#include <string>

#include "platform/platform.h"

struct ResolvedPath {
  std::string directory;  ///< absolute (given a captured directory that is), ends in a separator
  std::string pattern;    ///< never empty
  /// The directory lies below its drive's own current directory ("C:work\"),
  /// which only the system knows: absolute_path() completes it.
  bool drive_relative = false;
};

/// Splits `argument` in `style` and places it against `captured_directory`
/// (which has no trailing separator unless it is the root). The pattern is the
/// name and extension, or "*.*" when the name before the extension is empty.
/// The directory: with no directory part, the captured directory; with a
/// relative one, that part below the captured directory; with a rooted one,
/// the part as given. In the Windows style a drive alone ("C:") gives its
/// root, a drive before a directory part is kept as typed, and a rooted part
/// without a drive ('\' or '/' first) is placed on the captured directory's
/// drive, or on its share for a network path; a network path stays as given.
/// No separator is doubled where the captured directory ends in one.
ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory,
                                   PathStyle style);
