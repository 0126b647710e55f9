#include "modes/listing.h"

#include "modes/report_writer.h"

namespace {

// Every name is walked; the consumer sees the shard's files alone.
bool walk_shard(const ListingRequest& request, WalkConsumer& consumer) {
  if (request.shard.count <= 1) return walk_directory(request.walk, consumer);
  ShardFilter filter(consumer, request.shard, request.walk.style);
  return walk_directory(request.walk, filter);
}

}  // namespace

ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, OutputStream& out,
                        bool& collecting) {
  // Each path argument gets its own sorted listing, whatever the walk found.
  ReportWriter writer(request, listing_format(request.format), checksums, out);
  collecting = request.sorted;
  const bool walked = walk_shard(request, writer);
  collecting = false;
  if (writer.out_of_memory()) return {.out_of_memory = true};
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished, .named_in_old = writer.named_in_old()};
}
