#include "modes/count_ahead.h"

#include <new>
#include <system_error>
#include <utility>

#include "modes/shard.h"
#include "walk/walk_directory.h"

namespace {

// Counts each file a walk hands over; the directories' messages are the run's.
class Counter final : public WalkConsumer {
 public:
  Counter(ProgressTotals& totals, const std::atomic<bool>& stop) : totals_(totals), stop_(stop) {}

  bool take_file(const FileRecord& record) override {
    if (stop_.load(std::memory_order_relaxed)) return false;
    totals_.files.fetch_add(1, std::memory_order_relaxed);
    if (record.stamp_known == StampKnown::nothing) {
      totals_.bytes_known.store(false, std::memory_order_relaxed);
    } else {
      totals_.bytes.fetch_add(record.stamp.size, std::memory_order_relaxed);
    }
    return true;
  }
  bool directory_missing(std::string_view, SystemError) override { return !stop_.load(std::memory_order_relaxed); }
  bool nothing_matches(std::string_view, std::string_view) override { return !stop_.load(std::memory_order_relaxed); }

 private:
  ProgressTotals& totals_;
  const std::atomic<bool>& stop_;
};

}  // namespace

CountAhead::CountAhead(std::vector<ListingRequest> requests, ProgressTotals& totals)
    : requests_(std::move(requests)), totals_(totals) {
  // Without a thread the line shows what is done, as without a count.
  try {
    thread_ = std::thread([this] { count(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {}
}

CountAhead::~CountAhead() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void CountAhead::count() {
  // The run's own threads come first: the count only makes the line better.
  lower_thread_priority();
  try {
    Counter counter(totals_, stop_);
    for (const ListingRequest& request : requests_) {
      const WalkRequest& walk = request.walk;
      ShardFilter filter(counter, request.shard, walk.style);
      const bool whole = request.shard.count <= 1 ? walk_directory(walk, counter) : walk_directory(walk, filter);
      if (!whole) return;
    }
    totals_.done.store(true, std::memory_order_release);
  } catch (const std::bad_alloc&) {
    // Short of memory, the count gives up: the run needs it more.
  }
}
