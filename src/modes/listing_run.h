// The listings of one run's groups, one after another, on one pool of
// workers; its thread count, and the walks' where every call is a round
// trip, are decided by where the first of them lies, and its descriptors set
// aside (see ListingDescriptors).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "modes/listing.h"
#include "parallel/ordered_checksums.h"
#include "support/line_stream.h"

class ListingRun {
 public:
  /// `threads`: as --threads asks, 0 for the machine's choice.
  /// `counted_ahead`: a CountAhead walks beside the run.
  ListingRun(unsigned threads, const ReadRules& read_rules, bool counted_ahead = false)
      : threads_(threads), read_rules_(read_rules), counted_ahead_(counted_ahead) {}

  /// list_files for the group whose path argument lies in `directory`.
  ListingTally list(const ListingRequest& request, const std::string& directory, OutputStream& out);

  /// list_named_files for the names given from the walk's directory.
  ListingTally list_named(const ListingRequest& request, LineStream& names, std::string_view list_name,
                          const std::string& current_directory, OutputStream& out);

 private:
  /// The pool for the first group's `directory`, made for it, and `files_`
  /// and the descriptors' reserves with it; `sorted`: whether it is listed sorted.
  OrderedChecksums& checksums_for(const std::string& directory, bool sorted);

  const unsigned threads_;
  const ReadRules read_rules_;
  const bool counted_ahead_;
  std::optional<ListingDescriptors> descriptors_;  ///< set up with the pool, before it
  /// Made with the pool, and outliving it: a worker may write a line there until it stops.
  std::optional<ListedFiles> files_;
  std::optional<OrderedChecksums> checksums_;  ///< set up for the first group
  unsigned walk_threads_ = 0;                  ///< decided with them
};
