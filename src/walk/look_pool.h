// Threads that look at the entries of directories being read, where each
// look is a round trip: the looks of one directory go out side by side, and
// several directories may be looked at through the pool at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LookPool {
 public:
  /// Starts up to `threads` threads; one that can't be started leaves its
  /// share to the others and to the callers.
  explicit LookPool(unsigned threads);
  ~LookPool();
  LookPool(const LookPool&) = delete;
  LookPool& operator=(const LookPool&) = delete;

  /// Runs `look` for each number below `count`, on the pool's threads and on
  /// the caller's, and returns once each has run. `look` must not throw.
  void run(size_t count, const std::function<void(size_t)>& look);

 private:
  struct Batch {
    size_t count;
    const std::function<void(size_t)>* look;
    std::atomic<size_t> next{0};
    size_t done = 0;       ///< under the mutex
    unsigned helpers = 0;  ///< pool threads at work on it, under the mutex
  };

  void serve();
  /// Runs looks of `batch` until none is left; how many it ran.
  static size_t work_on(Batch& batch);

  // The hand-off: callers add their batch, any thread takes looks from it.
  std::mutex mutex_;
  std::condition_variable work_;      ///< a batch was added, or the pool stops
  std::condition_variable finished_;  ///< a helper finished with a batch
  std::deque<Batch*> batches_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
