/*
 * One mutex guards the waiting lines and both flags, and one condition variable serves both waits,
 * for room and for lines, so put(), take(), end() and stop() wake every waiter.
 */
#include "modes/ready_lines.h"

#include <utility>

bool ReadyLineQueue::put(std::vector<ReadyLine>& batch, bool last) {
  std::unique_lock lock(mutex_);
  // Room is checked before the batch goes in: 1023 waiting lines still admit 64 more, making 1087.
  changed_.wait(lock, [&] { return ready_.size() < MOST_WAITING || stopped_; });
  if (stopped_) return false;
  for (ReadyLine& line : batch) ready_.push_back(std::move(line));
  ended_ = last;
  changed_.notify_all();
  return true;
}

void ReadyLineQueue::end() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool ReadyLineQueue::take(std::vector<ReadyLine>& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return false;
  batch.swap(ready_);
  changed_.notify_all();
  return true;
}

void ReadyLineQueue::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}
