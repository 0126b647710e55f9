/*
 * Hands each group to list_files or list_named_files, after checksums_for has built the shared
 * pool on its first call; later calls get that pool back, whatever directory or sorting they pass.
 */
#include "modes/listing_run.h"

#include "modes/named_files.h"
#include "parallel/thread_count.h"

ListingTally ListingRun::list(const ListingRequest& request, const std::string& directory, OutputStream& out) {
  // Must come first: it fills `descriptors_`, `files_` and `walk_threads_`, used below.
  OrderedChecksums& checksums = checksums_for(directory, request.sorted);
  ListingRequest counted = request;
  descriptors_->count(counted);
  counted.walk.walk_threads = walk_threads_;
  return list_files(counted, checksums, *files_, out);
}

ListingTally ListingRun::list_named(const ListingRequest& request, LineStream& names, std::string_view list_name,
                                    const std::string& current_directory, OutputStream& out) {
  OrderedChecksums& checksums = checksums_for(request.walk.directory, request.sorted);
  ListingRequest counted = request;
  // No walk thread count is set here, as names are looked up one by one, not walked.
  descriptors_->count(counted);
  return list_named_files(counted, names, list_name, current_directory, checksums, *files_, out);
}

OrderedChecksums& ListingRun::checksums_for(const std::string& directory, bool sorted) {
  if (!checksums_) {
    const unsigned threads = thread_count(threads_, directory);
    descriptors_.emplace(threads, sorted, counted_ahead_);
    // The pool is handed a pointer into `descriptors_`, which must therefore exist already.
    checksums_.emplace(threads, read_rules_, &descriptors_->files());
    walk_threads_ = walk_thread_count(threads, directory);
    files_.emplace(*checksums_);
  }
  return *checksums_;
}
