// Lines of a list made ready to check, and the one hand-off that carries
// them from the thread that reads and prepares them to the one that submits
// them: batches, few enough that memory stays bounded.
#pragma once

#include <functional>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "parallel/ordered_checksums.h"

/// A line made ready to check in its turn: a file to checksum and what
/// becomes of its outcome, or something to do that needs no file.
struct ReadyLine {
  FileToRead file;
  std::function<bool(const ChecksumResult&)> handle;  ///< set for a file
  TurnAction action;      ///< set for the rest
};

class ReadyLineQueue {
 public:
  /// How many lines the reader makes ready before it hands them on.
  static constexpr size_t BATCH = 64;

  /// Adds the lines of `batch`, the last ones when `last`, waiting while
  /// too many wait; false once the taker wants no more.
  bool put(std::vector<ReadyLine>& batch, bool last);
  /// Nothing more will be put.
  void end();
  /// Takes every line that is ready into the empty `batch`, waiting for
  /// one; false when none will come.
  bool take(std::vector<ReadyLine>& batch);
  /// The taker wants no more: put() returns false from now on.
  void stop();

 private:
  static constexpr size_t MOST_WAITING = 16 * BATCH;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReadyLine> ready_;
  bool ended_ = false;
  bool stopped_ = false;
};
