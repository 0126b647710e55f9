#include "support/path.h"

#include "support/ascii_case.h"

namespace {

size_t find_separator(std::string_view path, size_t from, PathStyle style) {
  for (size_t i = from; i < path.size(); ++i)
    if (is_separator(path[i], style)) return i;
  return std::string_view::npos;
}

// `base`, then `rest` after a separator where `rest` is not empty.
std::string joined(std::string_view base, std::string_view rest, PathStyle style) {
  std::string path(base);
  if (rest.empty()) return path;
  end_with_separator(path, style);
  path += rest;
  return path;
}

// What a Windows path that begins with one separator is placed on: the
// current directory's drive ("C:", upper-cased) or share; empty where it has neither.
std::string current_root(std::string_view current_directory) {
  const PathRoot root = path_root(current_directory, PathStyle::windows);
  if (root.kind == PathRootKind::drive || root.kind == PathRootKind::drive_root) {
    char letter = current_directory[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return {letter, ':'};
  }
  if (root.kind == PathRootKind::share) return std::string(current_directory.substr(0, root.length));
  return "";
}

// The current directory of `drive` ("D:"). The system keeps the current
// directory as that of its own drive, so only another drive's is asked for.
std::string drive_directory_of(std::string_view drive, std::string_view current_directory,
                               DriveDirectoryLookup drive_directory) {
  const PathRootKind current = path_root(current_directory, PathStyle::windows).kind;
  if ((current == PathRootKind::drive || current == PathRootKind::drive_root) &&
      ascii_lower(current_directory[0]) == ascii_lower(drive[0]))
    return std::string(current_directory);
  std::string directory;
  if (drive_directory != nullptr && drive_directory(drive, directory) == 0 && !directory.empty()) return directory;
  // The system knows no current directory for a drive never made current.
  return std::string(drive) + '\\';
}

bool same_part(std::string_view a, std::string_view b, PathStyle style) {
  return style == PathStyle::windows ? ascii_equal_ignoring_case(a, b) : a == b;
}

}  // namespace

PathRoot path_root(std::string_view path, PathStyle style) {
  const auto separator_at = [&](size_t i) { return i < path.size() && is_separator(path[i], style); };
  if (style == PathStyle::posix) return separator_at(0) ? PathRoot{PathRootKind::separator, 1} : PathRoot{};
  if (separator_at(0) && separator_at(1)) {
    const size_t server_end = find_separator(path, 2, style);
    const size_t share_end =
        server_end == std::string_view::npos ? server_end : find_separator(path, server_end + 1, style);
    return {PathRootKind::share, share_end == std::string_view::npos ? path.size() : share_end};
  }
  if (separator_at(0)) return {PathRootKind::separator, 1};
  if (path.size() >= 2 && path[1] == ':')
    return separator_at(2) ? PathRoot{PathRootKind::drive_root, 3} : PathRoot{PathRootKind::drive, 2};
  return {};
}

bool is_absolute_path(std::string_view path, PathStyle style) {
  const PathRootKind kind = path_root(path, style).kind;
  return kind != PathRootKind::none && kind != PathRootKind::drive;
}

bool is_relative_path(std::string_view path, PathStyle style) {
  return path_root(path, style).kind == PathRootKind::none;
}

size_t directory_length(std::string_view path, PathStyle style) {
  for (size_t length = path.size(); length > 0; --length)
    if (is_separator(path[length - 1], style)) return length;
  return 0;
}

void end_with_separator(std::string& directory, PathStyle style) {
  if (directory.empty() || !is_separator(directory.back(), style)) directory += separator_of(style);
}

std::vector<std::string_view> path_components(std::string_view path, PathStyle style) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i], style)) continue;
    if (i > start) parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

std::string make_absolute(std::string_view path, std::string_view current_directory, PathStyle style,
                          DriveDirectoryLookup drive_directory) {
  switch (path_root(path, style).kind) {
    case PathRootKind::none: return joined(current_directory, path, style);
    case PathRootKind::separator:
      if (style == PathStyle::posix) break;
      return current_root(current_directory) + std::string(path);
    case PathRootKind::drive:
      return joined(drive_directory_of(path.substr(0, 2), current_directory, drive_directory), path.substr(2), style);
    case PathRootKind::drive_root:
    case PathRootKind::share: break;
  }
  return std::string(path);
}

std::string normalize_path(std::string_view path, PathStyle style) {
  const PathRoot root = path_root(path, style);
  const char separator = separator_of(style);
  std::string normal(path.substr(0, root.length));
  for (char& c : normal)
    if (is_separator(c, style)) c = separator;
  // Above a root there is nothing; above a current directory its parent.
  const bool keeps_climbing = root.kind == PathRootKind::none || root.kind == PathRootKind::drive;
  std::vector<std::string_view> parts;
  for (std::string_view part : path_components(path.substr(root.length), style)) {
    if (part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part != ".." || keeps_climbing) {
      parts.push_back(part);
    }
  }
  bool separate = root.kind == PathRootKind::share;
  // A relative path whose first part now reads as a drive ("x\..\C:y") keeps its meaning.
  if (style == PathStyle::windows && root.kind == PathRootKind::none && !parts.empty() && parts[0].size() >= 2 &&
      parts[0][1] == ':') {
    normal = {'.', separator};
  }
  for (std::string_view part : parts) {
    if (separate) normal += separator;
    normal += part;
    separate = true;
  }
  // A separator at the end stays, but never makes a drive's current directory its root.
  const bool ended_in_separator = path.size() > root.length && is_separator(path.back(), style);
  if (ended_in_separator && separate && !is_separator(normal.back(), style)) normal += separator;
  return normal;
}

bool is_within(std::string_view path, std::string_view root, PathStyle style) {
  const std::string inner = normalize_path(path, style);
  const std::string outer = normalize_path(root, style);
  const size_t inner_root = path_root(inner, style).length;
  const size_t outer_root = path_root(outer, style).length;
  if (!same_part(std::string_view(inner).substr(0, inner_root), std::string_view(outer).substr(0, outer_root), style))
    return false;
  const std::vector<std::string_view> inner_parts = path_components(std::string_view(inner).substr(inner_root), style);
  const std::vector<std::string_view> outer_parts = path_components(std::string_view(outer).substr(outer_root), style);
  if (inner_parts.size() < outer_parts.size()) return false;
  for (size_t i = 0; i < outer_parts.size(); ++i)
    if (!same_part(inner_parts[i], outer_parts[i], style)) return false;
  // Resolved, a path holds ".." only at its start: beyond `root`'s parts it climbs out.
  return inner_parts.size() == outer_parts.size() || inner_parts[outer_parts.size()] != "..";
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
  const size_t name_start = directory_length(path, style);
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
  if (!is_within(path, "", style)) return false;
  normalised = normalize_path(path, style);
  if (!normalised.empty() && is_separator(normalised.back(), style)) normalised.pop_back();
  return true;
}
