#include "cli/resolve_path.h"

#include "cli/path_split.h"

ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory,
                                   PathStyle style) {
  PathParts parts = split_path(argument, style);
  ResolvedPath resolved;
  resolved.pattern = parts.file_name.empty() ? "*.*" : parts.file_name + parts.extension;
  if (!parts.directory.empty() && parts.directory[0] == '/') {
    resolved.directory = parts.directory;
  } else {
    resolved.directory = captured_directory;
    if (resolved.directory.empty() || resolved.directory.back() != '/') resolved.directory += '/';
    resolved.directory += parts.directory;
  }
  return resolved;
}
