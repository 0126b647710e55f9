#include "modes/listing_mode.h"

#include "modes/listing.h"
#include "modes/sfv_listing.h"
#include "modes/sorted_listing.h"

namespace {

// Every name is walked; the consumer sees the shard's files alone.
bool walk_shard(const ListingRequest& request, WalkConsumer& consumer) {
  if (request.shard.count <= 1) return walk_directory(request.walk, consumer);
  ShardFilter filter(consumer, request.shard, request.walk.style);
  return walk_directory(request.walk, filter);
}

// The names of an SFV file are relative to the directory its walk starts in.
ListingTally write_sfv(const ListingRequest& request, OrderedChecksums& checksums, OutputStream& out,
                       bool& collecting) {
  SfvWriter writer(out, checksums, request.mode, request.sorted, request.walk.directory);
  collecting = request.sorted;
  bool walked = walk_shard(request, writer);
  collecting = false;
  if (writer.out_of_memory()) return {.out_of_memory = true};
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished};
}

}  // namespace

ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, OutputStream& out,
                        ProgressLine* progress, bool& collecting) {
  if (request.format == OutputFormat::sfv) return write_sfv(request, checksums, out, collecting);
  const LineFormat& format = line_format(request.format);
  if (request.sorted) {
    // Each path argument gets its own sorted listing, whatever the walk found.
    SortedReport sorted(out, checksums, request.mode, format);
    sorted.show_progress(progress);
    collecting = true;
    bool walked = walk_shard(request, sorted);
    collecting = false;
    if (sorted.out_of_memory()) return {.out_of_memory = true};
    return {.stopped = !(walked && sorted.report_sorted())};
  }
  UnsortedReport report(out, checksums, request.mode, request.lowercase, format);
  report.show_progress(progress);
  return {.stopped = !(walk_shard(request, report) && report.finish())};
}
