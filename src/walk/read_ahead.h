// Directories read ahead of a depth-first walk, on a few threads of their
// own, where every call is a round trip: while the walk hands over the files
// of one directory, the next ones in walk order are being listed, each to
// its end and closed, so they hold no descriptor. A window of directories
// read and not yet taken bounds the memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/path_order.h"
#include "walk/walk_directory.h"
#include "walk/walk_place.h"

class LookPool;

/// What reading one directory gave: the entries it selected, or why it could not be opened.
struct DirectoryReading {
  SystemError error = 0;
  SelectedEntries selected;
  Selection selection;
};

/// Where a directory comes in the walk: the numbers of the directories
/// entered on the way to it, so that walk order is their order.
using WalkPosition = std::vector<uint32_t>;

/// Directories are listed ahead on a few threads; the looks at their
/// entries, far more of them, on all the walk's threads.
constexpr unsigned MOST_READ_AHEAD_THREADS = 4;

class ReadAhead {
 public:
  /// Reads for `request` (which must outlive this) on up to `threads`
  /// threads, looking at entries through `looks`. For a walk in `order`, the
  /// sub-directories of each directory are read in that order; otherwise in
  /// the order the system lists them.
  ReadAhead(const WalkRequest& request, unsigned threads, LookPool& looks, std::optional<PathOrder> order = {});
  /// Stops the reading where it is.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// The directories that the entries of `selected` from `first` on, read
  /// from the directory at `place` and `position`, lead the walk into: each
  /// is read ahead in walk order, and leads on in turn.
  void expect(const WalkPlace& place, const WalkPosition& position, const SelectedEntries& selected, size_t first);
  /// Takes the reading of the directory at `path` where it was read ahead,
  /// waiting for one under way; false where the walk must read it itself
  /// (not reached yet, or no descriptor was free for it).
  bool take(const std::string& path, DirectoryReading& reading);

 private:
  struct Pending {
    WalkPosition position;
    std::string path;
    bool operator<(const Pending& other) const {
      return position != other.position ? position < other.position : path < other.path;
    }
  };

  void run();
  /// Adds what expect() is told to `pending_`; under the mutex.
  void add_expected(const WalkPlace& place, const WalkPosition& position, const SelectedEntries& selected,
                    size_t first);

  const WalkRequest& request_;
  LookPool& looks_;
  std::optional<PathOrder> order_;
  std::vector<WalkPlace> subs_;  ///< reused by add_expected()
  // The hand-off: threads take the first of `pending_` while the window
  // has room and leave the reading in `read_`; the walk takes it from there.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Pending, WalkPlace> pending_;
  std::unordered_map<std::string, WalkPosition> pending_positions_;
  std::unordered_set<std::string> under_way_;
  std::unordered_map<std::string, DirectoryReading> read_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  ///< last, so they start once the rest is made
};
