#include "support/path.h"

bool is_absolute_path(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return path.starts_with('/');
  if (path.starts_with('\\') || path.starts_with('/')) return true;
  const bool drive_letter = path.size() >= 2 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
  return drive_letter && path.size() >= 3 && is_separator(path[2], style);
}

// Names are UTF-8, in whose multi-byte characters every byte is 0x80 or above:
// none is taken for a separator or a dot, so unlike under a double-byte code
// page no byte needs to be looked at together with the one before it.
PathParts split_path(std::string_view path, PathStyle style) {
  PathParts parts;
  if (style == PathStyle::windows && path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  size_t name_start = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (is_separator(path[i], style)) name_start = i + 1;
  parts.directory = path.substr(0, name_start);

  std::string_view name = path.substr(name_start);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.file_name = name;
  } else {
    parts.file_name = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  return parts;
}

bool normalise_relative_path(std::string_view path, PathStyle style, std::string& normalised) {
  normalised.clear();
  if (path.empty()) return true;
  if (is_separator(path[0], style) || (style == PathStyle::windows && path.size() >= 2 && path[1] == ':'))
    return false;
  const char separator = separator_of(style);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end], style)) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (normalised.empty()) return false;
      const size_t last = normalised.rfind(separator);
      normalised.resize(last == std::string::npos ? 0 : last);
    } else if (!part.empty() && part != ".") {
      if (!normalised.empty()) normalised += separator;
      normalised += part;
    }
    start = end + 1;
  }
  return true;
}
