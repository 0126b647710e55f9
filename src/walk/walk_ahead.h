// An ordered walk that reads ahead of its reader, on a thread of its own,
// so that listing one tree goes on while the reader works on what it has.
// A few directories at most wait to be taken, which bounds the memory; they
// hold no descriptor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "walk/ordered_walk.h"

class WalkAhead {
 public:
  /// Walks what `request` selects (which must outlive this), in `order`,
  /// reading at most `ahead` directories before they are taken; with 0, each
  /// is read when it is taken, on the taking thread.
  WalkAhead(const WalkRequest& request, PathOrder order, size_t ahead);
  /// Stops the walk where it is.
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  /// The next directory of the walk, as OrderedWalk::next() gives it; waits
  /// for it where it is still being read.
  std::shared_ptr<const OrderedDirectory> next();

 private:
  void run();

  OrderedWalk walk_;
  size_t ahead_;  ///< 0 as well when the walk's thread could not start
  // The hand-off: the walk's thread adds to `ready_` while there is room,
  // the reader takes from its front.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<const OrderedDirectory>> ready_;
  bool ended_ = false;
  bool stopping_ = false;
  std::thread thread_;  ///< last, so it starts once the rest is made
};
