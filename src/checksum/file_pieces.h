// Cutting one pass over a large file into pieces that several threads read at
// once, and joining the pieces' CRCs into the file's, the same as one
// sequential read gives. Plain functions: whoever runs the pieces asks here
// how to cut the file and has the results joined here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// How one pass over a file is cut.
struct PiecePlan {
  uint64_t size = 0;        ///< the file's size at the look before the pass
  uint64_t piece_size = 0;  ///< every piece but the last is this long
  size_t count = 0;         ///< 0: the pass reads the file in one go

  uint64_t offset(size_t piece) const { return piece * piece_size; }
  /// The bytes piece `piece` holds, the last one's to the end of `size`.
  uint64_t length(size_t piece) const { return size - offset(piece) < piece_size ? size - offset(piece) : piece_size; }
};

/// The pieces a pass over a file of `size` bytes is cut into for `readers`
/// threads; none (count 0) for a file read in one go. The one place that
/// decides whether a file is split.
PiecePlan plan_pieces(uint64_t size, unsigned readers);

/// What reading one piece gave.
struct PieceCrc {
  uint32_t crc = 0;        ///< finished, of the piece's bytes as the mode counts them
  uint64_t counted = 0;    ///< how many bytes that counts, for joining the CRCs
  uint64_t got = 0;        ///< the file's bytes read
  bool ends_text = false;  ///< a Ctrl-Z ends the text in this piece
};

/// Joins `pieces` (one per piece of `plan`, in order) up to the piece whose
/// Ctrl-Z ends the text: the file's CRC (finished) and the bytes it counts.
/// False when a piece before that end came up short of its length: the
/// pieces then make no whole.
bool join_pieces(const PiecePlan& plan, std::span<const PieceCrc> pieces, uint32_t& crc, uint64_t& counted);
