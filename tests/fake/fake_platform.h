// An in-memory file system behind the platform interface, so tests can drive
// the walker and the checksum directly, inject faults at exact points and see
// every call the core makes. Its enumeration order is the order of adding.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

struct FakeNode {
  EntryKind kind = EntryKind::file;
  uint64_t listed_size = 0;  ///< the size the system reports
  int64_t version = 1;       ///< stands for the modification and change times
  int mapped_writes = 0;     ///< contents changed with the times kept
  int64_t change_lag = 0;    ///< how much later than `version` the change time is
  std::string contents;      ///< what reads of a file return
  /// Where set, the file keeps holes: only these [begin, end) runs, in order,
  /// hold data (the rest of `contents` must be zeros); otherwise find_data
  /// knows no holes, as a file system without them.
  bool sparse = false;
  std::vector<std::pair<uint64_t, uint64_t>> data_runs;
  std::vector<std::string> children;  ///< a directory's names in enumeration order
  uint64_t file_system = 0;           ///< what entry_file_system reports
};

struct FakeFileSystem {
  /// Nodes by path without a trailing '/' ("/" for the root).
  std::map<std::string, FakeNode> nodes;

  // --- Faults ---
  /// Run right after the entry at this path is delivered by the enumeration,
  /// before the walker does anything with it.
  std::map<std::string, std::function<void()>> after_listing;
  /// Run when the file at this path is opened, before the open looks for it.
  std::map<std::string, std::function<void()>> before_opening;
  /// Directory paths (with '/') that are listed but fail to open, as one
  /// removed between its listing and its opening does, for every walk alike.
  std::set<std::string> directories_gone;
  /// Directory path (with '/') -> entries delivered before the enumeration fails.
  std::map<std::string, int> enumeration_fails_after;
  /// File path -> the read (counted from 1 over every opening) that fails.
  std::map<std::string, int> read_fails_at;
  /// File path -> run after each read that returned, with its count from 1.
  std::map<std::string, std::function<void(int)>> after_read;
  /// Run each time the core reads the clock (which stands still), as time
  /// passing would let a writer go on.
  std::function<void()> when_clock_read;
  /// What the listing tells of a file's stamp: all of it, as POSIX does for
  /// a link; its size, as Windows does; nothing, as POSIX does for a file.
  StampKnown listing_stamps = StampKnown::everything;
  /// The listing gives no entry's kind where the walk looks at entries later
  /// (as some network file systems give none): each is looked at then.
  bool kinds_left_out = false;
  /// Names as Windows resolves them: '\\' separates as '/' does, and the
  /// letters A to Z match a to z.
  bool windows_names = false;
  /// Files whose pages is_cached says are not in memory.
  std::set<std::string> cold_files;
  /// The most bytes one read returns, as a short read of a real system would.
  size_t read_limit = SIZE_MAX;
  /// How long each directory takes to open, spent outside the one lock, as
  /// on a slow disk, so that other threads go on meanwhile.
  std::chrono::microseconds directory_open_time{0};
  /// The most files and directories open at once; one more fails with EMFILE.
  int most_descriptors = INT_MAX;
  /// The write to standard output (counted from 1) that fails, with which error.
  int write_fails_at = 0;
  int write_error = 0;

  // --- Input ---
  std::map<std::string, std::string> environment;  ///< what environment_variable finds
  std::string standard_input;                      ///< what reads of standard input return
  size_t standard_input_read = 0;

  // --- Records ---
  std::string output;  ///< everything written to standard output
  std::string errors;  ///< everything written to standard error
  std::vector<std::string> opened_files;
  std::vector<std::string> opened_directories;
  std::vector<std::string> looked_at;                              ///< every look at an entry without opening it
  std::map<std::string, int> reads;                                ///< by path, over every opening
  std::map<std::string, int> reads_at_offsets;                     ///< by path: the reads of pieces at an offset
  std::map<std::string, uint64_t> bytes_read;                      ///< by path, over every opening
  std::map<std::string, uint64_t> bytes_asked_if_cached;           ///< by path: the lengths is_cached was asked of
  std::set<std::thread::id> reading_threads;                       ///< every thread that read a file
  std::map<std::thread::id, std::set<std::string>> files_read_by;  ///< the paths each thread read
  int writes = 0;
  int open_files = 0;
  int most_open_files = 0;
  int open_directories = 0;
  int most_open_directories = 0;

  /// Adds a node, its parent directories as needed, at the end of its parent's names.
  void add_directory(const std::string& path);
  void add_file(const std::string& path, const std::string& contents);
  void add_special(const std::string& path, EntryKind kind, uint64_t listed_size);
  /// Writes new contents in place, as a writer would: size and times change.
  void rewrite(const std::string& path, const std::string& contents);
  /// Writes new contents of the same size in place through a shared mapping,
  /// which changes no time.
  void write_through_mapping(const std::string& path, const std::string& contents);
  /// Removes the node and everything below it; open handles keep working.
  void remove(const std::string& path);
  /// The node at `path`, resolved as a system without links does: "." and
  /// empty parts dropped, ".." going up a level.
  FakeNode* find(const std::string& path);
};

/// The one fake file system the platform functions act on; reset it per test.
extern FakeFileSystem g_fake_file_system;
