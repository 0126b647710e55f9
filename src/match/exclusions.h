// The patterns that leave entries out of a walk. A pattern without a separator
// is matched against each entry's own name; one with a separator against the
// entry's path below the directory the walk starts in, part by part, so a '*'
// never reaches across a separator. Matching is that of wildcard_match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/path.h"

class Exclusions {
 public:
  Exclusions() = default;
  /// `patterns` as given on the command line; separators are those of `style`.
  /// Separators at either end of a path pattern, and repeated ones, count as one.
  Exclusions(const std::vector<std::string>& patterns, PathStyle style);

  bool empty() const { return name_patterns_.empty() && path_patterns_.empty(); }

  /// Whether the entry `name` is left out, in the directory `relative_directory`
  /// below the walk's start (empty there, otherwise ending in a separator).
  bool excludes(std::string_view relative_directory, std::string_view name) const;

  /// Whether a walk from the start would leave out `relative_path` (parts
  /// joined by separators): it or a directory on the way to it is excluded.
  bool excludes_on_the_way(std::string_view relative_path) const;

 private:
  bool excludes_parts(const std::vector<std::string_view>& parts) const;

  PathStyle style_ = PathStyle::posix;
  std::vector<std::string> name_patterns_;
  std::vector<std::vector<std::string>> path_patterns_;  ///< each split into its parts
};
