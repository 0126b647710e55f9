// Finds the file a lowercased path stands for on a system whose names are
// case-sensitive: each component is matched against its directory's names
// ignoring ASCII case. Two names that both match make the path ambiguous; the
// lookup never picks one. A directory is read once into a table of its
// names by their folded form, so each path costs a probe, not an allocation;
// only the directories used last are kept, so memory stays bounded by them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/descriptor_budget.h"

enum class LookupOutcome { found, missing, ambiguous };

struct FoundFile {
  LookupOutcome outcome = LookupOutcome::missing;
  std::string path;  ///< with the names as the file system holds them
  EntryKind kind = EntryKind::file;
};

/// The names of one directory, found by their ASCII-folded form.
class FoldedNames {
 public:
  struct Match {
    std::string_view name;  ///< the first name that folds so; valid until the next add()
    EntryKind kind;
    unsigned count;  ///< how many names fold so
  };

  void add(std::string_view name, EntryKind kind);
  /// The names that fold as `name` does; none when no name does.
  std::optional<Match> find(std::string_view name) const;
  /// Every name that folds as `name` does, in the order added.
  std::vector<Match> every(std::string_view name) const;

 private:
  struct Entry {
    uint64_t hash;
    size_t offset;  ///< of the name in `text_`
    size_t length;
    EntryKind kind;
    unsigned count;
    uint32_t next_twin;  ///< the next entry of a name that folds alike, plus 1; 0: none
  };
  std::string_view name_of(const Entry& entry) const {
    return std::string_view(text_).substr(entry.offset, entry.length);
  }
  /// The slot that holds the name, or the free one where it would go.
  size_t slot_of(std::string_view name, uint64_t hash) const;
  void grow();

  std::string text_;  ///< every name, one after another
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  ///< an index into entries_ plus 1; 0: free
};

class CaseBlindLookup {
 public:
  /// Reads each directory on a permit of `directories` (null: none counted).
  explicit CaseBlindLookup(DescriptorReserve* directories) : directories_(directories) {}
  /// Looks up the absolute POSIX `path`, taking its first `exact_length`
  /// bytes (a directory, up to its separator) as they are. A directory that
  /// can't be read is passed with the name as given; ".", ".." and empty
  /// parts are resolved by the system, as in the exact path.
  FoundFile find(std::string_view path, size_t exact_length);
  /// Every file `path` stands for where parts of it match several names
  /// (case twins), looked up as find() does: into `found`, at most `most`,
  /// in the directories' order; none when no file matches. False when more
  /// than `most` match.
  bool find_every(std::string_view path, size_t exact_length, size_t most, std::vector<FoundFile>& found);

 private:
  struct Known {
    std::string path;
    std::unique_ptr<FoldedNames> names;  ///< null: the directory can't be read
    uint64_t last_used = 0;
  };
  // The names of `directory` (ending in '/'); null when it can't be read.
  const FoldedNames* names_of(const std::string& directory);

  DescriptorReserve* directories_;
  std::vector<Known> known_;  ///< the directories used last
  uint64_t uses_ = 0;
  // The last path's folder as given and as found, and its names, for the
  // paths in a row that share it, as the files of one folder do in a listing.
  std::string last_folder_given_;
  std::string last_folder_found_;
  size_t last_exact_length_ = 0;
  bool last_folder_known_ = false;
  const FoldedNames* last_folder_names_ = nullptr;  ///< the last folder's, once asked for
  bool last_folder_names_known_ = false;
};
