// An ordered walk that reads ahead of its reader, on a thread of its own,
// so that listing one tree goes on while the reader works on what it has.
// A few directories at most wait to be taken, which bounds the memory; they
// hold no descriptor. Where the walk finds no descriptor free, the reader
// goes on with it on its own thread, where it can free those it holds.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "walk/ordered_walk.h"

class WalkAhead {
 public:
  /// Walks what `request` selects (which must outlive this), in `order`,
  /// reading at most `ahead` directories before they are taken; with 0, each
  /// is read when it is taken, on the taking thread. A directory read on the
  /// taking thread that finds no descriptor free has `free_descriptors` run
  /// there first, to close what the taker keeps open, and is then opened
  /// again.
  WalkAhead(const WalkRequest& request, PathOrder order, size_t ahead, std::function<void()> free_descriptors);
  /// Stops the walk where it is.
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  /// The next directory of the walk, as OrderedWalk::next() gives it; waits
  /// for it where it is still being read. Once the walk's thread found no
  /// descriptor free, reads each on this thread.
  std::shared_ptr<const OrderedDirectory> next();

 private:
  void run();
  /// The next directory, read on the taking thread.
  std::shared_ptr<const OrderedDirectory> read_here();

  OrderedWalk walk_;
  size_t ahead_;  ///< 0 as well when the walk's thread could not start
  const std::function<void()> free_descriptors_;
  // The hand-off: the walk's thread adds to `ready_` while there is room,
  // the reader takes from its front. Once `ended_`, the walk is the reader's.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<const OrderedDirectory>> ready_;
  bool ended_ = false;
  bool stopping_ = false;
  /// The walk's thread found no descriptor free: the rest of the walk is read on the taking thread.
  bool left_to_reader_ = false;
  std::thread thread_;  ///< last, so it starts once the rest is made
};
