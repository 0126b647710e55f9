#include "modes/listing.h"

#include <optional>

#include "modes/directory_messages.h"
#include "modes/report_writer.h"

namespace {

// Every name is walked; the consumer sees the shard's files alone.
bool walk_shard(const WalkRequest& walk, const Shard& shard, WalkConsumer& consumer) {
  if (shard.count <= 1) return walk_directory(walk, consumer);
  ShardFilter filter(consumer, shard, walk.style);
  return walk_directory(walk, filter);
}

// Hands a walk's directory messages on and drops its files, or the other way
// round.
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
// walk that reads no file finds them in walk order, while the files are
// handed over in key order, so they stream with no list of every file. With
// workers, the first walk runs beside the second and the lines wait for it;
// alone, it runs first.
// `found_beside` holds the first walk until the writer has written what it
// found.
bool walk_sorted(const ListingRequest& request, ReportWriter& writer, unsigned threads,
                 std::optional<DirectoryMessages>& found_beside) {
  const bool messages = request.shard.count <= 1 || request.shard.prints_messages();
  if (messages && threads > 1) {
    found_beside.emplace(request.walk, listing_format(request.format));
    writer.write_first(*found_beside);
  } else if (messages) {
    WalkRequest walk = request.walk;
    walk.stamps_when_listed = false;
    MessagesOrFiles first(writer, true);
    if (!walk_directory(walk, first)) return false;
  }
  WalkRequest walk = request.walk;
  walk.in_key_order = true;
  MessagesOrFiles files(writer, false);
  return walk_shard(walk, request.shard, files);
}

}  // namespace

ListingTally list_files(const ListingRequest& request, OrderedChecksums& checksums, OutputStream& out) {
  std::optional<DirectoryMessages> found_beside;
  ReportWriter writer(request, listing_format(request.format), checksums, out);
  const bool walked = request.sorted ? walk_sorted(request, writer, checksums.threads(), found_beside)
                                     : walk_shard(request.walk, request.shard, writer);
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished, .named_in_old = writer.named_in_old()};
}
