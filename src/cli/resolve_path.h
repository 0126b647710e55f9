// Turns a path argument into the directory to walk and the file pattern.
#pragma once

#include <string>

#include "platform/platform.h"
#include "support/path.h"

struct ResolvedPath {
  std::string directory;  ///< absolute (given a captured directory that is), ends in a separator
  std::string pattern;    ///< never empty
};

/// Splits `argument` in `style` and places its drive and directory part
/// against `captured_directory` (which has no trailing separator unless it is
/// the root) as make_absolute() does: a relative part below the captured
/// directory; in the Windows style a drive alone ("C:") or before a relative
/// part ("d:work", "C:work\") that drive's current directory, which
/// `drive_directory` tells for a drive other than the captured directory's,
/// and a part with one separator first on the captured directory's drive or
/// share. The rest stays as typed, and the directory ends in a separator. The
/// pattern is the name and extension, or "*.*" when the name before the
/// extension is empty.
ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory, PathStyle style,
                                   DriveDirectoryLookup drive_directory);
