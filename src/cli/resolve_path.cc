#include "cli/resolve_path.h"

#include "support/path.h"

namespace {

// `directory` with a separator at its end; none is added where one is.
std::string with_separator(const std::string& directory, PathStyle style) {
  if (!directory.empty() && is_separator(directory.back(), style)) return directory;
  return directory + separator_of(style);
}

// What a rooted directory part ("\src\") is placed under on Windows: the
// current drive ("C:", upper-cased), or on a network path the share's root
// ("\\server\share"); empty where the captured directory has neither.
std::string current_root(const std::string& captured) {
  if (captured.size() >= 2 && captured[1] == ':') {
    char letter = captured[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return {letter, ':'};
  }
  if (captured.size() >= 2 && is_separator(captured[0], PathStyle::windows) &&
      is_separator(captured[1], PathStyle::windows)) {
    size_t server_end = captured.find_first_of("\\/", 2);
    if (server_end == std::string::npos) return captured;
    return captured.substr(0, captured.find_first_of("\\/", server_end + 1));
  }
  return "";
}

std::string windows_directory(const PathParts& parts, const std::string& captured, bool& drive_relative) {
  const std::string& part = parts.directory;
  const bool rooted = !part.empty() && is_separator(part[0], PathStyle::windows);
  if (!parts.drive.empty()) {
    if (part.empty()) return parts.drive + '\\';
    drive_relative = !rooted;
    return parts.drive + part;
  }
  if (!rooted) return with_separator(captured, PathStyle::windows) + part;
  // A network path (two separators, server, share) is complete as it is.
  if (part.size() >= 2 && is_separator(part[1], PathStyle::windows)) return part;
  return current_root(captured) + part;
}

}  // namespace

ResolvedPath resolve_path_argument(const std::string& argument, const std::string& captured_directory,
                                   PathStyle style) {
  PathParts parts = split_path(argument, style);
  ResolvedPath resolved;
  resolved.pattern = parts.file_name.empty() ? "*.*" : parts.file_name + parts.extension;
  if (style == PathStyle::windows) {
    resolved.directory = windows_directory(parts, captured_directory, resolved.drive_relative);
  } else if (!parts.directory.empty() && parts.directory[0] == '/') {
    resolved.directory = parts.directory;
  } else {
    resolved.directory = with_separator(captured_directory, style) + parts.directory;
  }
  return resolved;
}
