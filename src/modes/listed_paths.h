// Where the file of a list's line is, and how the check shows it: a
// listing's paths are full ones below the directory they all share, the
// other forms' names relative to the list's folder unless they have a root
// of their own; --root replaces that directory or that folder. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/list_reader.h"
#include "platform/platform.h"

struct ListedPaths {
  bool full_paths = false;  ///< a listing's (plain or JSON), not names relative to a folder
  PathStyle style = PathStyle::posix;
  std::string_view list_folder;  ///< absolute, ending in a separator
  std::string_view root;         ///< absolute, ending in a separator; empty: as listed
  size_t top_length = 0;         ///< of the directory all of a listing's paths share

  /// A listed path below the listing's top directory; another form's name as written.
  std::string_view below_top(std::string_view path) const { return full_paths ? path.substr(top_length) : path; }

  /// The path the list means, with the root in place: false for a name that
  /// leads out of the root, which is not read.
  bool target_of(std::string_view path, std::string& target) const;

  /// What the check shows of a listed path: names as written, a listing's paths under the root.
  std::string shown_path(std::string&& path) const {
    return !full_paths || root.empty() ? std::move(path) : std::string(root).append(below_top(path));
  }

  /// The tree the list covers, which an audit walks: the root; else the list's
  /// folder for names relative to it, or the directory that a listing's paths
  /// share (the start of `first_path`), empty where they share none.
  std::string tree_top(std::string_view first_path) const;
};

/// The paths of a list of `form` whose file lines' paths all begin with `common_prefix`.
ListedPaths listed_paths(ListForm form, PathStyle style, std::string_view list_folder, std::string_view root,
                         std::string_view common_prefix);
