// The lexical rules of paths, for either path style, so both can be tested on
// any host: separators, absolute paths, and splitting a path into drive,
// directory part, file name and extension.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

/// The separator the style writes: '\\' on Windows, '/' elsewhere.
constexpr char separator_of(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

/// Whether `c` separates path parts: '/' in both styles, '\\' on Windows too.
constexpr bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

/// Whether `path` is absolute in `style`: from the root, a drive's root, or a
/// network share.
bool is_absolute_path(std::string_view path, PathStyle style);

struct PathParts {
  std::string drive;      ///< "X:" or empty
  std::string directory;  ///< up to and including the last separator, or empty
  std::string file_name;  ///< the name before its last dot
  std::string extension;  ///< from the name's last dot, dot included, or empty
};

PathParts split_path(std::string_view path, PathStyle style);

/// Puts the relative `path` in its lexical normal form in `normalised`: "."
/// parts and empty ones (repeated separators) dropped, each ".." taking away
/// the part before it, parts joined by the style's separator; links are not
/// followed. False, with `normalised` unspecified, when `path` is absolute or
/// (Windows) begins with a drive, or a ".." climbs above the directory it
/// starts from: the path leaves that directory.
bool normalise_relative_path(std::string_view path, PathStyle style, std::string& normalised);
