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
#include "support/ascii_case.h"
#include "support/descriptor_budget.h"
#include "support/string_table.h"

enum class LookupOutcome { found, missing, ambiguous };

struct FoundFile {
  LookupOutcome outcome = LookupOutcome::missing;
  std::string path;  ///< with the names as the file system holds them
  EntryKind kind = EntryKind::file;
};

/// Two names are one key where they are equal ignoring ASCII case.
struct AsciiCaseBlindKeys {
  static constexpr uint64_t word(uint64_t bytes) { return ascii_lower_bytes(bytes); }
  static bool equal(std::string_view a, std::string_view b) { return ascii_equal_ignoring_case(a, b); }
};

/// The names of one directory, found by their ASCII-folded form.
class FoldedNames {
 public:
  struct Match {
    std::string_view name;  ///< the first name that folds so; valid until the next add()
    EntryKind kind;
    unsigned count;  ///< how many names fold so
  };

  /// Empty, hashing with `seed`.
  explicit FoldedNames(uint64_t seed) : firsts_(seed) {}

  void add(std::string_view name, EntryKind kind);
  /// The names that fold as `name` does; none when no name does.
  std::optional<Match> find(std::string_view name) const;
  /// Every name that folds as `name` does, in the order added.
  std::vector<Match> every(std::string_view name) const;

 private:
  /// The first name of each folded form is a key of `firsts_`; the others
  /// that fold alike (case twins, which are rare) follow it in `twins_`,
  /// their names in `twin_text_`.
  struct Named {
    EntryKind kind;
    unsigned count = 1;      ///< of a first name: how many fold alike
    uint32_t next_twin = 0;  ///< the next in `twins_` that folds alike, plus 1; 0: none
  };
  struct Twin {
    Named named;
    size_t end;  ///< of its name in `twin_text_`; the next starts there
  };
  std::string_view twin_name(uint32_t number) const;

  StringTable<Named, AsciiCaseBlindKeys> firsts_;
  std::string twin_text_;
  std::vector<Twin> twins_;
};

class CaseBlindLookup {
 public:
  /// Reads each directory on a permit of `directories` (null: none counted),
  /// and hashes every directory's names with a seed of its own run.
  explicit CaseBlindLookup(DescriptorReserve* directories) : directories_(directories), seed_(random_hash_seed()) {}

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
  uint64_t seed_;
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
