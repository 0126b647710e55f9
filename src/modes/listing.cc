#include "modes/listing.h"

#include "modes/report_writer.h"

namespace {

// Every name is walked; the consumer sees the shard's files alone.
bool walk_shard(const WalkRequest& walk, const Shard& shard, WalkConsumer& consumer) {
  if (shard.count <= 1) return walk_directory(walk, consumer);
  ShardFilter filter(consumer, shard, walk.style);
  return walk_directory(walk, filter);
}

// Hands a walk's directory messages on and drops its files, or the other way round.
class MessagesOrFiles final : public WalkConsumer {
 public:
  MessagesOrFiles(WalkConsumer& consumer, bool messages) : consumer_(consumer), messages_(messages) {}

  bool take_file(const FileRecord& record) override { return messages_ || consumer_.take_file(record); }
  bool directory_missing(std::string_view directory, SystemError error) override {
    return !messages_ || consumer_.directory_missing(directory, error);
  }
  bool nothing_matches(std::string_view pattern, std::string_view directory) override {
    return !messages_ || consumer_.nothing_matches(pattern, directory);
  }
  bool free_descriptors() override { return consumer_.free_descriptors(); }

 private:
  WalkConsumer& consumer_;
  bool messages_;
};

// A sorted listing prints its directory messages before its first file: a
// first walk, which reads no file, finds them in walk order; a second hands
// the files over in key order, so they stream with no list of every file.
bool walk_sorted(const ListingRequest& request, WalkConsumer& consumer) {
  WalkRequest walk = request.walk;
  if (request.shard.count <= 1 || request.shard.prints_messages()) {
    walk.stamps_when_listed = false;
    MessagesOrFiles messages(consumer, true);
    if (!walk_directory(walk, messages)) return false;
  }
  walk = request.walk;
  walk.in_key_order = true;
  MessagesOrFiles files(consumer, false);
  return walk_shard(walk, request.shard, files);
}

}  // namespace

ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, OutputStream& out) {
  ReportWriter writer(request, listing_format(request.format), checksums, out);
  const bool walked = request.sorted ? walk_sorted(request, writer) : walk_shard(request.walk, request.shard, writer);
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished, .named_in_old = writer.named_in_old()};
}
