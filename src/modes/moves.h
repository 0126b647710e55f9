// Moves: a file gone from one place and a file come to another with the same
// content are one file moved. Content is told by CRC and size; each gone file
// is paired with at most one that came, the pairs taken in path order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

/// One side of a possible move. A list without sizes (SFV) gives none.
struct MoveEnd {
  std::string_view path;  ///< orders the pairing; compared byte by byte
  uint32_t crc = 0;
  uint64_t size = 0;
  bool has_size = true;
};

/// Pairs files of `gone` with files of `came` of equal CRC and, where the
/// gone one gives it, equal size: the gone files in path order each take the
/// first file in path order that fits and is not yet taken. Returns the
/// pairs as indexes into `gone` and `came`, in the gone files' path order.
std::vector<std::pair<size_t, size_t>> pair_moves(const std::vector<MoveEnd>& gone, const std::vector<MoveEnd>& came);
