// The ASCII-mode checksum straight from a file's bytes: lone LFs expanded to
// CR LF into a small staging buffer sixteen bytes at a time, handed to the CRC
// kernel in large pieces.
#include "checksum/ascii_crc.h"

#include <bit>
#include <cstring>

#include "checksum/byte_scan.h"

namespace {

constexpr size_t ASCII_STAGE_VIEW_BYTES = 8192;  // expands to at most twice as many

// Bit k is set for each LF at[k] that does not follow a CR; `after_cr` carries
// whether the byte before at[0] is a CR, and is left saying whether at[15] is.
uint32_t lone_lf_mask16(const uint8_t* at, bool& after_cr) {
  uint32_t cr = match_mask16(at, 0x0D);
  uint32_t follows_cr = (cr << 1) | (after_cr ? 1u : 0u);
  after_cr = (cr >> 15) & 1;
  return match_mask16(at, 0x0A) & ~follows_cr;
}

// Writes `size` file bytes to `out` with a CR put before every LF that does not
// follow one; the count written, at most 2 * size. The bytes between two such
// LFs go in one copy.
size_t expand_lone_line_ends(const uint8_t* bytes, size_t size, bool& after_cr, uint8_t* out) {
  size_t o = 0, copied = 0;
  const auto put_cr_before = [&](size_t lf) {
    memcpy(out + o, bytes + copied, lf - copied);
    o += lf - copied;
    out[o++] = 0x0D;
    copied = lf;
  };
  size_t i = 0;
  for (; i + SCAN_WIDTH <= size; i += SCAN_WIDTH)
    for (uint32_t lone = lone_lf_mask16(bytes + i, after_cr); lone != 0; lone &= lone - 1)
      put_cr_before(i + static_cast<size_t>(std::countr_zero(lone)));
  for (; i < size; ++i) {
    if (bytes[i] == 0x0A && !after_cr) put_cr_before(i);
    after_cr = bytes[i] == 0x0D;
  }
  memcpy(out + o, bytes + copied, size - copied);
  return o + size - copied;
}

// True when `size` file bytes hold no LF that does not follow a CR, so that
// they count as they are: text with CR LF line ends.
bool has_no_lone_lf(const uint8_t* bytes, size_t size, bool after_cr) {
  size_t i = 0;
  for (; i + SCAN_WIDTH <= size; i += SCAN_WIDTH)
    if (lone_lf_mask16(bytes + i, after_cr) != 0) return false;
  for (; i < size; ++i) {
    if (bytes[i] == 0x0A && !after_cr) return false;
    after_cr = bytes[i] == 0x0D;
  }
  return true;
}

}  // namespace

uint32_t crc32_update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr, CrcKernel kernel) {
  alignas(64) uint8_t stage[2 * ASCII_STAGE_VIEW_BYTES];
  while (size > 0) {
    size_t piece = size < ASCII_STAGE_VIEW_BYTES ? size : ASCII_STAGE_VIEW_BYTES;
    if (has_no_lone_lf(bytes, piece, after_cr)) {
      crc = kernel(crc, bytes, piece);
      after_cr = bytes[piece - 1] == 0x0D;
    } else {
      crc = kernel(crc, stage, expand_lone_line_ends(bytes, piece, after_cr, stage));
    }
    bytes += piece;
    size -= piece;
  }
  return crc;
}
