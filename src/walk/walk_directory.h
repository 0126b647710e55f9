// The directory walk: finds every file that a pattern selects in a directory
// and, unless told otherwise, in the sub-directories that the pattern reaches,
// and hands each file and each directory message, in walk order, to a consumer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "match/exclusions.h"
#include "platform/platform.h"
#include "support/descriptor_budget.h"
#include "walk/listed_directory.h"

/// One file the walk selected. Valid only during the consumer's call: its
/// directory is open then, so the file can be opened relative to it.
struct FileRecord {
  std::string_view directory_path;  ///< the directory as walked, ending in a separator
  std::string_view name;            ///< the entry's own name
  /// Where in `directory_path` the path below the walk's start begins: the
  /// directory the path argument names, as exclusions see it.
  size_t start_length = 0;
  /// Keeps the file's directory open for as long as a copy of it is held;
  /// null when too many are kept or the run has no descriptor to spare for
  /// it, and the file opens by its full path.
  std::shared_ptr<Directory> directory;
  EntryKind kind = EntryKind::file;
  FileStamp stamp;                               ///< as listed
  StampKnown stamp_known = StampKnown::nothing;  ///< how much of `stamp` the listing gave
};

/// What a walk hands its findings to, in walk order. Each call returns false
/// to stop the walk (output failed, memory ran out).
class WalkConsumer {
 public:
  virtual bool take_file(const FileRecord& record) = 0;
  /// A directory that could not be opened, and the system's error.
  virtual bool directory_missing(std::string_view directory, SystemError error) = 0;
  /// A directory with no entry at all that matches the pattern.
  virtual bool nothing_matches(std::string_view pattern, std::string_view directory) = 0;
  /// An entry that matched but an exclusion left out (a directory's own
  /// entries are then not looked at), for consumers that count them.
  virtual void entry_excluded() {}

 protected:
  ~WalkConsumer() = default;
};

struct WalkRequest {
  std::string directory;                     ///< absolute, ending in a separator
  std::string pattern;                       ///< "*.*" stands in for one that is empty or begins with a dot
  bool recurse = true;                       ///< enter the sub-directories the pattern reaches
  bool pattern_selects_directories = false;  ///< the directories it matches are listed in full
  PathStyle style = PathStyle::posix;
  /// Each file's size and times from the listing, where the system would
  /// otherwise leave them to the look at open (sizes compared unread).
  bool stamps_when_listed = false;
  /// Entries neither listed nor entered, whatever the pattern; an excluded
  /// directory gives no message. Relative paths start below `directory`, or
  /// below the directory that a plain pattern names in it.
  Exclusions exclusions;
  /// Enter no directory on another file system than the one walked from: that
  /// of `directory`, or of the directory a plain pattern names in it.
  bool one_file_system = false;
  /// Where every call is a round trip: threads that read directories ahead
  /// of the walk and look at the entries whose kind the listing did not give
  /// (with stamps_when_listed, every file), side by side. 0: the walk's own
  /// thread does it all, one call after another.
  unsigned walk_threads = 0;
  /// The entries of `directory`, read already for the path arguments before,
  /// which the walk takes in place of reading them where it holds them as
  /// the walk would read them; null: the walk reads them.
  const ListedDirectory* listed = nullptr;
  /// The run's descriptors: the walk opens its directory on a permit of
  /// `directory_reserve`, waited for, and its files keep it open, and the
  /// threads reading ahead open theirs, only on a permit of `descriptors`
  /// that is free. Null: none counted.
  DescriptorBudget* descriptors = nullptr;
  DescriptorReserve* directory_reserve = nullptr;
};

/// Walks depth first, each directory's entries in the order the system
/// delivers them, a sub-directory's findings where its entry comes. Reads each
/// directory's entries in full before handling them and holds at most one
/// directory open; takes no recursion. False when the consumer stopped it.
/// (walk_in_order() hands the files over in the order of their paths.)
bool walk_directory(const WalkRequest& request, WalkConsumer& consumer);
