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

// Hands a walk's files on and drops its directory messages.
class FilesOnly final : public WalkConsumer {
 public:
  explicit FilesOnly(WalkConsumer& consumer) : consumer_(consumer) {}

  bool take_file(const FileRecord& record) override { return consumer_.take_file(record); }
  bool directory_missing(std::string_view, SystemError) override { return true; }
  bool nothing_matches(std::string_view, std::string_view) override { return true; }

 private:
  WalkConsumer& consumer_;
};

// A sorted listing prints its directory messages before its first file: a
// walk that reads no file finds them in walk order, while the files are
// handed over in key order, so they stream with no list of every file. With
// workers and a directory of its own, the first walk runs beside the second
// and the lines wait for it; otherwise it runs first. `messages` holds the
// first walk until the writer has written what it found.
bool walk_sorted(const ListingRequest& request, ReportWriter& writer, unsigned threads,
                 std::optional<DirectoryMessages>& messages) {
  if (request.shard.count <= 1 || request.shard.prints_messages()) {
    const bool own_directory = request.walk.descriptors == nullptr || request.messages_reserve != nullptr;
    WalkRequest walk = request.walk;
    if (request.messages_reserve != nullptr) walk.directory_reserve = request.messages_reserve;
    messages.emplace(walk, listing_format(request.format), threads > 1 && own_directory);
    writer.write_first(*messages);
  }
  WalkRequest walk = request.walk;
  walk.in_key_order = true;
  FilesOnly files(writer);
  return walk_shard(walk, request.shard, files);
}

}  // namespace

ListingDescriptors::ListingDescriptors(unsigned threads, bool sorted)
    : budget_(DescriptorBudget::spare_of_this_process()), walk_(&budget_.reserve(1)) {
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
                                     : walk_shard(request.walk, request.shard, writer);
  const bool finished = walked && writer.finish();
  return {.incomplete = writer.incomplete(), .stopped = !finished, .named_in_old = writer.named_in_old()};
}
