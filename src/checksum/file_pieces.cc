/*
 * Decides whether a file is cut and where, then folds the pieces' finished CRCs, in file order,
 * into one.
 */
#include "checksum/file_pieces.h"

#include "checksum/crc32_combine.h"

namespace {

// Files from this size on are read in pieces by several threads at once.
constexpr uint64_t SPLIT_MIN_SIZE = 16 << 20;
constexpr uint64_t PIECE_SIZE = 4 << 20;

bool worth_splitting(uint64_t size, unsigned readers) { return readers >= 2 && size >= SPLIT_MIN_SIZE; }

}  // namespace

PiecePlan plan_pieces(uint64_t size, unsigned readers) {
  if (!worth_splitting(size, readers)) return {size, size, 0};
  // Rounds up: 17 MiB gives five pieces, the last of 1 MiB.
  return {size, PIECE_SIZE, static_cast<size_t>((size + PIECE_SIZE - 1) / PIECE_SIZE)};
}

bool join_pieces(const PiecePlan& plan, std::span<const PieceCrc> pieces, uint32_t& crc, uint64_t& counted) {
  crc = 0;
  counted = 0;
  for (size_t piece = 0; piece < pieces.size(); ++piece) {
    const PieceCrc& result = pieces[piece];
    crc = crc32_combine(crc, result.crc, result.counted);
    counted += result.counted;
    // Tested before the length, so a piece in which the text ends may have read less than planned.
    if (result.ends_text) return true;
    if (result.got != plan.length(piece)) return false;
  }
  return true;
}
