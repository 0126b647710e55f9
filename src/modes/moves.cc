#include "modes/moves.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

std::vector<size_t> in_path_order(const std::vector<MoveEnd>& ends) {
  std::vector<size_t> order(ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ends[x].path < ends[y].path; });
  return order;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> pair_moves(const std::vector<MoveEnd>& gone, const std::vector<MoveEnd>& came) {
  // The files that came, by CRC, each CRC's in path order; taken ones are
  // marked, and those at the front of a run are passed over for good.
  std::unordered_map<uint32_t, std::vector<size_t>> by_crc;
  for (size_t index : in_path_order(came)) by_crc[came[index].crc].push_back(index);
  std::unordered_map<uint32_t, size_t> first_free;
  std::vector<bool> taken(came.size(), false);
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t index : in_path_order(gone)) {
    const MoveEnd& end = gone[index];
    auto candidates = by_crc.find(end.crc);
    if (candidates == by_crc.end()) continue;
    const std::vector<size_t>& run = candidates->second;
    size_t& front = first_free[end.crc];
    while (front < run.size() && taken[run[front]]) ++front;
    for (size_t position = front; position < run.size(); ++position) {
      const size_t candidate = run[position];
      if (taken[candidate] || (end.has_size && came[candidate].size != end.size)) continue;
      taken[candidate] = true;
      pairs.emplace_back(index, candidate);
      break;
    }
  }
  return pairs;
}
