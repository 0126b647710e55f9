/*
 * Screens path arguments before they are resolved, and turns a resolved path that names a
 * directory into a walk of its contents.
 */
#include "cli/path_argument.h"

#include "format/line_texts.h"
#include "support/path.h"

PathArgumentProblem check_path_argument(const std::string* argument) {
  // Comes first, as the later tests dereference the pointer.
  if (argument == nullptr) return {EXIT_MISSING_PATH, MISSING_PATH_MESSAGE};
  if (argument->ends_with("\\\\")) return {EXIT_DOUBLE_BACKSLASH, DOUBLE_BACKSLASH_MESSAGE};
  if (argument->starts_with('.')) return {EXIT_RELATIVE_PATH, RELATIVE_PATH_MESSAGE};
  return {};
}

ResolvedPath enter_named_directory(const ResolvedPath& resolved, PathStyle style) {
  if (resolved.pattern.find_first_of("*?") != std::string::npos || resolved.pattern.starts_with('.')) return resolved;
  ResolvedPath named{resolved.directory + resolved.pattern + separator_of(style), "*.*"};
  Directory* directory = nullptr;
  // Opening is the test for a directory: "/data/" with "photos" becomes "/data/photos/" with "*.*"
  // only if it opens.
  if (open_directory(named.directory, directory) != 0) return resolved;
  close_directory(directory);
  return named;
}
