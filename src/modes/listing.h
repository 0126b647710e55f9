// The listing of one path argument: its walk, the workers and the output
// format composed, in walk order or sorted by the lowercased paths.
#pragma once

#include <string>
#include "checksum/checksum_file.h"
#include "format/listing_format.h"
#include "format/output.h"
#include "modes/old_listing.h"
#include "modes/shard.h"

#include "parallel/job_ring.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

struct ListingRequest {
  WalkRequest walk;
  ChecksumMode mode = ChecksumMode::binary;
  bool lowercase = false;  ///< print the paths lowercased
  bool sorted = false;     ///< print the files in the order of their lowercased paths
  OutputFormat format = OutputFormat::plain;
  Shard shard;  ///< the files listed; every name is walked
  /// --reuse: a file this listing names, by the path a JSON listing of these
  /// letters gives it, takes its CRC unopened while its stamp holds; null: none.
  const OldListing* old = nullptr;
  /// For the walk of a sorted listing's directory messages beside its own
  /// (whose descriptors `walk` holds): the reserve of its directory. Null,
  /// where `walk` counts descriptors: none was left, and it walks first.
  DescriptorReserve* messages_reserve = nullptr;
};

struct ListingTally {
  bool incomplete = false;  ///< a checksum file lacks a file that could not be read or named
  bool stopped = false;     ///< output failed, and the listing stopped part-way
  size_t named_in_old = 0;  ///< files whose path the old listing names
  bool unlisted = false;    ///< a file named by name is missing, no file, or could not be read
};

/// This process's descriptors as a run of listings uses them, set aside in
/// this order: the directory of the count ahead of the progress line where
/// one walks beside the run, the walk's, that of a sorted listing's messages
/// walk beside it where one is left, then each worker's file; the rest serve
/// the directories kept open for the files in them, where one is free.
class ListingDescriptors {
 public:
  ListingDescriptors(unsigned threads, bool sorted, bool counted_ahead = false);
  ListingDescriptors(const ListingDescriptors&) = delete;
  ListingDescriptors& operator=(const ListingDescriptors&) = delete;

  DescriptorReserve& files() { return *files_; }
  /// Has `request` count what it opens against them.
  void count(ListingRequest& request);

 private:
  DescriptorBudget budget_;
  DescriptorReserve* walk_;
  DescriptorReserve* messages_ = nullptr;  ///< null: none was left, or none is needed
  DescriptorReserve* files_;
};

/// What a listing keeps of each file in flight, for its line in its turn.
/// The thread that read the file writes its line here while others write
/// their neighbours': each on cache lines of its own.
struct alignas(64) ListedFile {
  std::string shown;                ///< the file's path as its line shows it
  bool message_shows_path = false;  ///< its messages name it by `shown` too, else by its own name alone
  std::string prepared;             ///< its line, formatted on the thread that read it, where it could be
  bool is_prepared = false;
};

/// The files in flight of the listings that share a pool: made with it, so
/// that their strings keep their room from one group to the next.
using ListedFiles = JobRing<ListedFile>;

/// Lists the files `request` selects through `checksums` onto `out`,
/// keeping what each line needs in `files`, made for `checksums`.
ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, ListedFiles& files,
                        OutputStream& out);
