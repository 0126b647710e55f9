#include "modes/listing_run.h"

#include "modes/named_files.h"
#include "parallel/thread_count.h"

ListingTally ListingRun::list(const ListingRequest& request, const std::string& directory, OutputStream& out) {
  OrderedChecksums& checksums = checksums_for(directory);
  if (walk_threads_ == 0) return list_files(request, checksums, *files_, out);
  ListingRequest walked_ahead = request;
  walked_ahead.walk.walk_threads = walk_threads_;
  return list_files(walked_ahead, checksums, *files_, out);
}

ListingTally ListingRun::list_named(const ListingRequest& request, LineStream& names, std::string_view list_name,
                                    const std::string& current_directory, OutputStream& out) {
  OrderedChecksums& checksums = checksums_for(request.walk.directory);
  return list_named_files(request, names, list_name, current_directory, checksums, *files_, out);
}

OrderedChecksums& ListingRun::checksums_for(const std::string& directory) {
  if (!checksums_) {
    const unsigned threads = thread_count(threads_, directory);
    checksums_.emplace(threads, read_rules_);
    walk_threads_ = walk_thread_count(threads, directory);
    files_.emplace(*checksums_);
  }
  return *checksums_;
}
