// The count of a listing's files ahead of it, for the status line: each
// group's walk once more, by the names and what the listing of a directory
// tells, on a thread of its own beside the run.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "format/progress_line.h"
#include "modes/listing.h"

class CountAhead {
 public:
  /// Starts counting the files `requests` list, shards and exclusions as
  /// they say, into `totals`; counts nothing where no thread can be had.
  CountAhead(std::vector<ListingRequest> requests, ProgressTotals& totals);
  /// Stops the count where it is and waits for its thread.
  ~CountAhead();
  CountAhead(const CountAhead&) = delete;
  CountAhead& operator=(const CountAhead&) = delete;

 private:
  void count();

  const std::vector<ListingRequest> requests_;
  ProgressTotals& totals_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
