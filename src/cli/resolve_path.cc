/*
 * Splits the argument once, then builds the pattern from the name and the directory from the rest,
 * so a wildcard in the name never reaches make_absolute().
 */
#include "cli/resolve_path.h"

ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory, PathStyle style,
                                   DriveDirectoryLookup drive_directory) {
  PathParts parts = split_path(argument, style);
  ResolvedPath resolved;
  // ".txt" has no name before its last dot, so it gives "*.*" as well.
  resolved.pattern = parts.file_name.empty() ? "*.*" : parts.file_name + parts.extension;
  resolved.directory = make_absolute(parts.drive + parts.directory, captured_directory, style, drive_directory);
  end_with_separator(resolved.directory, style);
  return resolved;
}
