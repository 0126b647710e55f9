// What a handler keeps for each of its jobs in flight, beside the pool's slot
// of it: the job numbered n has the entry n modulo the pool's window, which no
// other job in flight shares, and which a later job refills once n's turn is
// over. Entries are made once and keep the room their strings grew to, so
// keeping a job's data allocates nothing once they have.
#pragma once

#include <cstdint>
#include <vector>

#include "parallel/ordered_checksums.h"

template <class Entry>
class JobRing {
 public:
  /// Room for as many jobs as `pool` holds in flight.
  explicit JobRing(const OrderedChecksums& pool) : entries_(pool.window()) {}

  Entry& operator[](uint64_t number) { return entries_[number % entries_.size()]; }
  const Entry& operator[](uint64_t number) const { return entries_[number % entries_.size()]; }

 private:
  std::vector<Entry> entries_;
};
