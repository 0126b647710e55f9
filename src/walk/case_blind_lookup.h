// Finds the file a lowercased path stands for on a system whose names are
// case-sensitive: each component is matched against its directory's names
// ignoring ASCII case. Two names that both match make the path ambiguous; the
// lookup never picks one. Each directory is read once and remembered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"

enum class LookupOutcome { found, missing, ambiguous };

struct FoundFile {
  LookupOutcome outcome = LookupOutcome::missing;
  std::string path;  ///< with the names as the file system holds them
  EntryKind kind = EntryKind::file;
};

class CaseBlindLookup {
 public:
  /// Looks up the absolute POSIX `path`, taking its first `exact_length`
  /// bytes (a directory, up to its separator) as they are. A directory that
  /// can't be read is passed with the name as given; ".", ".." and empty
  /// parts are resolved by the system, as in the exact path.
  FoundFile find(std::string_view path, size_t exact_length);

  /// The names of one directory that fold to one lowercased name.
  struct Match {
    std::string name;  ///< the first name that matched
    EntryKind kind;
    unsigned count;
  };
  using Names = std::unordered_map<std::string, Match>;  ///< by lowercased name

 private:
  // The names of `directory` (ending in '/'); null when it can't be read.
  const Names* names_of(const std::string& directory);

  std::unordered_map<std::string, std::optional<Names>> directories_;  ///< by path; none: can't be read
  // The last path's folder as given and as found, for the paths in a row
  // that share it, as the files of one folder do in a listing.
  std::string last_folder_given_;
  std::string last_folder_found_;
  size_t last_exact_length_ = 0;
};
