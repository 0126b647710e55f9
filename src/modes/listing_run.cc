#include "modes/listing_run.h"

#include "modes/named_files.h"
#include "parallel/thread_count.h"

ListingTally ListingRun::list(const ListingRequest& request, const std::string& directory, OutputStream& out) {
  return list_files(request, checksums_for(directory), out);
}

ListingTally ListingRun::list_named(const ListingRequest& request, LineStream& names, std::string_view list_name,
                                    const std::string& current_directory, OutputStream& out) {
  return list_named_files(request, names, list_name, current_directory, checksums_for(request.walk.directory), out);
}

OrderedChecksums& ListingRun::checksums_for(const std::string& directory) {
  if (!checksums_) checksums_.emplace(thread_count(threads_, directory), read_rules_);
  return *checksums_;
}
