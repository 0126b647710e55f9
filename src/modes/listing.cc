#include "modes/listing.h"

#include <optional>

#include "modes/directory_messages.h"
#include "modes/report_writer.h"
#include "support/path_order.h"
#include "walk/walk_in_order.h"

namespace {

using Walk = bool (*)(const WalkRequest& walk, WalkConsumer& consumer);

// Every name is walked; the consumer sees the shard's files alone.
bool walk_shard(Walk walk_files, const WalkRequest& walk, const Shard& shard, WalkConsumer& consumer) {
  if (shard.count <= 1) return walk_files(walk, consumer);
  ShardFilter filter(consumer, shard, walk.style);
  return walk_files(walk, filter);
}

// The files in the order of their lowercased paths, whatever the path style.
bool walk_in_key_order(const WalkRequest& walk, WalkConsumer& consumer) {
  return walk_in_order(walk, PathOrder{true}, consumer);
}

// A sorted listing prints its directory messages before its first file: a
// walk that reads no file finds them in walk order, while the ordered walk
// hands the files over in key order, so they stream with no list of every
// file. With workers and a directory of its own, the first walk runs beside
// the second and the lines wait for it; otherwise it runs first. `messages`
// holds the first walk until the writer has written what it found.
bool walk_sorted(const ListingRequest& request, ReportWriter& writer, unsigned threads,
                 std::optional<DirectoryMessages>& messages) {
  if (request.shard.count <= 1 || request.shard.prints_messages()) {
    const bool own_directory = request.walk.descriptors == nullptr || request.messages_reserve != nullptr;
    WalkRequest walk = request.walk;
    if (request.messages_reserve != nullptr) walk.directory_reserve = request.messages_reserve;
    messages.emplace(walk, listing_format(request.format), threads > 1 && own_directory);
    writer.write_first(*messages);
  }
  return walk_shard(walk_in_key_order, request.walk, request.shard, writer);
}

}  // namespace

ListingDescriptors::ListingDescriptors(unsigned threads, bool sorted, bool counted_ahead)
    : budget_(DescriptorBudget::spare_of_this_process()) {
  // The count's walk, started already, holds one directory at a time of its own.
  if (counted_ahead) budget_.reserve(1);
  walk_ = &budget_.reserve(1);
  // Beside the listing only with one left for the workers' files.
  if (sorted && threads > 1 && budget_.left() > 1) messages_ = &budget_.reserve(1);
  files_ = &budget_.reserve(threads);
}

void ListingDescriptors::count(ListingRequest& request) {
  request.walk.descriptors = &budget_;
  request.walk.directory_reserve = walk_;
  request.messages_reserve = messages_;
}

ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, ListedFiles& files,
                        OutputStream& out) {
  std::optional<DirectoryMessages> messages;
  ReportWriter writer(request, listing_format(request.format), checksums, files, out);
  const bool walked = request.sorted ? walk_sorted(request, writer, checksums.threads(), messages)
                                     : walk_shard(walk_directory, request.walk, request.shard, writer);
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished, .named_in_old = writer.named_in_old()};
}
