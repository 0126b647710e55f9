// What a walk decides in one directory: which of its entries it selects, and
// how it goes on into a sub-directory. The depth-first walk and the ordered
// walk both take their decisions from here, so they select alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "walk/walk_directory.h"

class LookPool;

/// A directory the walk enters, and how it selects there.
struct WalkPlace {
  std::string path;          ///< absolute, ending in a separator
  std::string pattern;       ///< what the directory's entries must match
  bool is_argument = false;  ///< the directory the path argument named
  /// Where the walk in effect starts: relative paths (for the exclusions)
  /// begin after this many bytes of `path`...
  size_t start_length = 0;
  /// ...and the file system it stays on, when known.
  std::optional<uint64_t> file_system;
};

/// One entry that matched the pattern and no exclusion left out.
struct SelectedEntry {
  size_t name_offset;  ///< in SelectedEntries::names
  size_t name_length;
  EntryKind kind;
  StampKnown stamp_known;
  FileStamp stamp;
  std::optional<uint64_t> file_system;  ///< of a directory, when the walk stays on one
};

/// The entries that a walk selects in one directory, in the system's order.
struct SelectedEntries {
  std::string names;
  std::vector<SelectedEntry> entries;

  std::string_view name_of(const SelectedEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_length);
  }
  void clear() {
    names.clear();
    entries.clear();
  }
};

/// What select_entries() met besides the entries it selected.
struct Selection {
  bool matched_any = false;  ///< some entry matched the pattern, excluded or not
  unsigned excluded = 0;     ///< entries that matched but an exclusion left out
};

bool is_directory(EntryKind kind);

/// The place a walk of `request` starts from: its directory, with "*.*"
/// for a pattern that is empty or begins with a dot.
WalkPlace starting_place(const WalkRequest& request);

/// Reads the entries of `directory`, open at `place`, that the walk selects,
/// and adds them to `selected`. In the argument's
/// directory, finds out the file system to stay on where the request asks
/// for one. An error part-way ends the entries, as their end does. With
/// `looks`, the entries that the listing gave no kind for (or no stamp, where
/// the request wants one) are looked at side by side on its threads.
Selection select_entries(const WalkRequest& request, WalkPlace& place, Directory& directory, SelectedEntries& selected,
                         LookPool* looks = nullptr);

/// Where the walk goes from `place` into its selected directory `entry`
/// named `name`, or nothing where it does not enter it (a link met in the
/// walk, no recursion, another file system).
std::optional<WalkPlace> sub_directory_place(const WalkRequest& request, const WalkPlace& place, std::string_view name,
                                             const SelectedEntry& entry);
