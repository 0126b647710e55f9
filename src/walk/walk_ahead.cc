/*
 * Runs an ordered walk on a second thread that fills a bounded queue, which next() empties in walk
 * order. One mutex guards the queue and both flags. Without the thread, next() calls the walk
 * directly.
 */
#include "walk/walk_ahead.h"

#include <new>
#include <system_error>
#include <utility>

#include "support/out_of_memory.h"

WalkAhead::WalkAhead(const WalkRequest& request, PathOrder order, size_t ahead) : walk_(request, order), ahead_(ahead) {
  if (ahead_ == 0) return;
  // A thread that can't start leaves each directory to be read when it is taken.
  const MemoryMayRunShort read_when_taken_instead;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    ahead_ = 0;
  } catch (const std::bad_alloc&) {
    ahead_ = 0;
  }
}

WalkAhead::~WalkAhead() {
  if (!thread_.joinable()) return;
  {
    // Set under the lock, so run() can't miss it between testing its condition and sleeping.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::shared_ptr<const OrderedDirectory> WalkAhead::next() {
  if (ahead_ == 0) return walk_.next();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return nullptr;
  std::shared_ptr<const OrderedDirectory> directory = std::move(ready_.front());
  ready_.pop_front();
  // The walk's thread waits for room only at a full queue: with ahead_ 2, taking one leaves 1, and
  // 1 + 1 == 2 wakes it.
  const bool was_full = ready_.size() + 1 == ahead_;
  lock.unlock();
  if (was_full) changed_.notify_all();
  return directory;
}

void WalkAhead::run() {
  while (true) {
    std::shared_ptr<const OrderedDirectory> directory = walk_.next();
    std::unique_lock lock(mutex_);
    // Leaving the loop releases `lock`, which the block below takes again.
    if (directory == nullptr || stopping_) break;
    changed_.wait(lock, [&] { return ready_.size() < ahead_ || stopping_; });
    if (stopping_) break;
    ready_.push_back(std::move(directory));
    lock.unlock();
    changed_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}
