/*
 * Spreads numbered calls over pool threads and the caller. run() queues a batch held on its own
 * stack, serve() threads join the first with numbers left, and both draw numbers through
 * work_on().
 */
#include "walk/look_pool.h"

#include <algorithm>

#include "support/optional_threads.h"

LookPool::LookPool(unsigned threads) {
  // A thread that can't start leaves its looks to the others.
  start_optional_threads(threads_, threads, [this] { serve(); });
}

LookPool::~LookPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LookPool::run(size_t count, const std::function<void(size_t)>& look) {
  if (count == 0) return;
  Batch batch{count, &look};
  if (count > 1 && !threads_.empty()) {
    std::lock_guard lock(mutex_);
    batches_.push_back(&batch);
    work_.notify_all();
  }
  const size_t mine = work_on(batch);
  std::unique_lock lock(mutex_);
  batch.done += mine;
  // With no helpers left and the lock held until the erase, no thread can reach the batch once
  // run() returns.
  finished_.wait(lock, [&] { return batch.done == count && batch.helpers == 0; });
  std::erase(batches_, &batch);
}

size_t LookPool::work_on(Batch& batch) {
  size_t ran = 0;
  // Each thread overshoots once to stop: two threads sharing a count of 3 leave `next` at 5.
  for (size_t number; (number = batch.next.fetch_add(1, std::memory_order_relaxed)) < batch.count; ++ran)
    (*batch.look)(number);
  return ran;
}

void LookPool::serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    Batch* batch = nullptr;
    work_.wait(lock, [&] {
      const auto open = std::ranges::find_if(
          batches_, [](const Batch* b) { return b->next.load(std::memory_order_relaxed) < b->count; });
      batch = open != batches_.end() ? *open : nullptr;
      return stopping_ || batch != nullptr;
    });
    if (stopping_) return;
    // Counted before unlocking, so run() can't return while this thread uses its batch.
    ++batch->helpers;
    lock.unlock();
    const size_t ran = work_on(*batch);
    lock.lock();
    batch->done += ran;
    --batch->helpers;
    // Several run() calls may wait here, each for its own batch, so all are woken.
    finished_.notify_all();
  }
}
