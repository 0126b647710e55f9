#include "support/descriptor_budget.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Past this many, a limit is never the one a run runs short of, and the
// descriptors held below it are not worth counting one by one.
constexpr size_t MOST_COUNTED = 4096;

// Takes one of `count` where one is left; whether it did.
bool take_one(std::atomic<size_t>& count) {
  size_t left = count.load();
  while (left > 0)
    if (count.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

}  // namespace

bool DescriptorReserve::try_take() { return take_one(free_); }

void DescriptorReserve::take() {
  if (try_take()) return;
  std::unique_lock lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [&] { return try_take(); });
  --waiting_;
}

void DescriptorReserve::give_back() {
  free_.fetch_add(1);
  if (waiting_.load() == 0) return;
  // Taken and let go, so that a waiter is asleep already or sees the permit.
  { std::lock_guard lock(mutex_); }
  freed_.notify_one();
}

size_t DescriptorBudget::spare_of_this_process() {
  const size_t limit = descriptor_limit();
  const size_t held = open_descriptor_count(std::min(limit, MOST_COUNTED));
  return limit > held ? limit - held : 0;
}

DescriptorReserve& DescriptorBudget::reserve(size_t wanted) {
  // An optional hold may take or give back one meanwhile.
  size_t left = left_.load(std::memory_order_relaxed);
  while (!left_.compare_exchange_weak(left, left - std::min(wanted, left), std::memory_order_relaxed)) {}
  const size_t permits = std::max<size_t>(1, std::min(wanted, left));
  reserves_.push_back(std::unique_ptr<DescriptorReserve>(new DescriptorReserve(permits)));
  return *reserves_.back();
}

bool DescriptorBudget::try_take() { return take_one(left_); }
