// The patterns that leave entries out of a walk. A pattern without a separator
// is matched against each entry's own name; one with a separator against the
// entry's path below the directory the walk starts in, part by part, so a '*'
// never reaches across a separator. Matching is that of wildcard_match.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "support/path.h"

class Exclusions {
 public:
  Exclusions() = default;
  /// `patterns` as given on the command line; separators are those of `style`.
  /// Separators at either end of a path pattern, and repeated ones, count as one.
  Exclusions(const std::vector<std::string>& patterns, PathStyle style);

  bool empty() const { return patterns_ == nullptr; }

  /// Whether the entry `name` is left out, in the directory `relative_directory`
  /// below the walk's start (empty there, otherwise ending in a separator).
  bool excludes(std::string_view relative_directory, std::string_view name) const;

  /// Whether a walk from the start would leave out `relative_path` (parts
  /// joined by separators): it or a directory on the way to it is excluded.
  bool excludes_on_the_way(std::string_view relative_path) const;

 private:
  /// A path as its parts, for finding it among the paths kept whole.
  struct Parts {
    std::span<const std::string_view> parts;
  };
  /// Hashes and compares with the letters A to Z folded, as wildcard_match
  /// does; a path kept whole is its parts joined by '/', which no part holds.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const;
    size_t operator()(Parts path) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
    bool operator()(std::string_view joined, Parts path) const;
    bool operator()(Parts path, std::string_view joined) const { return (*this)(joined, path); }
  };
  using FoldedSet = std::unordered_set<std::string, FoldedHash, FoldedEqual>;

  /// Patterns without '*' or '?' match only what equals them, so they are
  /// found by hashing; only the others are tried one by one. Shared, never
  /// changed once made, so copies of the exclusions cost nothing.
  struct Patterns {
    FoldedSet plain_names;
    std::vector<std::string> wildcard_names;
    FoldedSet plain_paths;
    std::vector<std::vector<std::string>> wildcard_paths;  ///< each split into its parts
  };

  bool excludes_parts(std::span<const std::string_view> parts) const;

  PathStyle style_ = PathStyle::posix;
  std::shared_ptr<const Patterns> patterns_;  ///< null when there is none
};
