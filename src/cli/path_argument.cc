#include "cli/path_argument.h"

#include "support/path.h"

PathArgumentProblem check_path_argument(const std::string* argument) {
  if (argument == nullptr) return {EXIT_MISSING_PATH, "Filepath argument missing.\n"};
  if (argument->ends_with("\\\\"))
    return {EXIT_DOUBLE_BACKSLASH, "An invalid backslash character was detected in the filepath.\n"};
  if (argument->starts_with('.')) return {EXIT_RELATIVE_PATH, "Relative paths are not supported.\n"};
  return {};
}

ResolvedPath enter_named_directory(const ResolvedPath& resolved, PathStyle style) {
  if (resolved.pattern.find_first_of("*?") != std::string::npos || resolved.pattern.starts_with('.'))
    return resolved;
  ResolvedPath named{resolved.directory + resolved.pattern + separator_of(style), "*.*"};
  Directory* directory = nullptr;
  if (open_directory(named.directory, directory) != 0) return resolved;
  close_directory(directory);
  return named;
}
