// A walk in path order: depth first, one directory at a time, each
// directory's entries ordered by the paths they give (see PathOrder), so the
// files come in the order of their paths below the walk's directory.
// Directories whose names are equal in that order (ignoring case, names that
// differ in case alone) are one directory, read from each of them. It
// selects what walk_directory() selects. Each directory is read to its end
// and closed before the walk goes on: it holds no descriptor between reads,
// unless its reader has it leave the last one open for the files in it.
// Where every call is a round trip, the directories that come next are read
// ahead on threads of their own, as the depth-first walk's are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/path_order.h"
#include "walk/kept_directory.h"
#include "walk/look_pool.h"
#include "walk/read_ahead.h"
#include "walk/walk_directory.h"
#include "walk/walk_place.h"

/// One directory of an ordered walk, read in full.
struct OrderedDirectory {
  /// A directory the entries were read from.
  struct Source {
    std::string path;         ///< below the walk's directory, ending in a separator ("" for the walk's own)
    size_t start_length = 0;  ///< as FileRecord::start_length, in the directory's absolute path
    bool unreadable = false;  ///< could not be opened: it gave no entries
  };
  struct Entry {
    uint32_t source;  ///< in `sources`
    uint32_t name_length;
    size_t name_offset;  ///< in `names`
    EntryKind kind;
    StampKnown stamp_known;
    FileStamp stamp;
    /// A directory that the walk goes into: it comes later in the walk, in
    /// the order of the entries.
    bool entered = false;
  };

  std::vector<Source> sources;  ///< in the order a depth-first walk meets them
  /// In path order; files of equal names in the order of `sources` and of
  /// their listing; directories of equal names make one entry.
  std::vector<Entry> entries;
  std::string names;
  bool matched_any = false;  ///< some entry matched the pattern, excluded or not
  /// The source whose directory the walk left open in the reader's KeptDirectory, if any.
  std::optional<uint32_t> left_open;

  std::string_view name_of(const Entry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_length);
  }
};

class OrderedWalk {
 public:
  /// Walks what `request` selects (which must outlive the walk), in `order`.
  /// With `reads_in`, the directories it reads itself are opened there, and
  /// the last is left open: a reader that hands their files over opens them
  /// in it, once for each directory. `reads_in` must outlive the walk.
  OrderedWalk(const WalkRequest& request, PathOrder order, KeptDirectory* reads_in = nullptr);

  /// The next directory: the walk's own first, then, depth first, each that
  /// an earlier one entered, where its entry comes. Null at the end. A
  /// directory that can't be opened gives no entries, whatever the reason.
  /// Each is opened on a permit of the request's directory reserve.
  std::shared_ptr<const OrderedDirectory> next();

 private:
  /// The directories still to come below one that was read: for each
  /// entry entered, where to read it from.
  struct Frame {
    std::vector<std::vector<WalkPlace>> children;
    WalkPosition position;  ///< of the directory read, which its children's extend
    size_t next = 0;
  };

  /// Reads the directory at `places` (one, or those of equal names).
  std::shared_ptr<const OrderedDirectory> read(std::vector<WalkPlace>& places);
  /// The entries of the directory at `place`, the last of `directory`'s
  /// sources, that the walk selects, as read ahead or else read here; null
  /// where it can't be opened, whatever the reason: it gives no entries.
  SelectedEntries* select(WalkPlace& place, OrderedDirectory& directory);

  const WalkRequest& request_;
  PathOrder order_;
  KeptDirectory* reads_in_;
  std::vector<WalkPlace> pending_;  ///< where the next directory is read from; empty: from the frames
  WalkPosition pending_position_;   ///< and where it comes in the walk
  std::vector<Frame> frames_;
  SelectedEntries selected_;  ///< reused for each directory read
  DirectoryReading reading_;  ///< likewise, for one read ahead
  /// Where every call is a round trip, the looks at a directory's entries go
  /// out side by side, and the directories that come next are read ahead.
  std::optional<LookPool> looks_;
  std::optional<ReadAhead> read_ahead_;  ///< after looks_, which it looks through
};
