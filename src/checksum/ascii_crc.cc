// Expands LF to CR LF into a small staging buffer and hands it to the CRC kernel
// in large pieces, from the text-mode view or straight from a file's bytes. The
// expansion works sixteen bytes at a time.
#include "checksum/ascii_crc.h"

#include <bit>
#include <cstring>

#include "checksum/byte_scan.h"

namespace {

constexpr size_t ASCII_STAGE_VIEW_BYTES = 8192;  // expands to at most twice as many

// Writes one view byte with the CR an LF needs, without a branch; the count written.
size_t expand_byte(uint8_t byte, uint8_t* out) {
  out[0] = 0x0D;
  size_t with_cr = byte == 0x0A;
  out[with_cr] = byte;
  return 1 + with_cr;
}

// Writes `size` view bytes to `out` with every LF preceded by CR; the count
// written, at most 2 * size. Each 16-byte piece is copied whole, and copied again
// one byte further on from each LF in it, behind the CR written in its place.
size_t expand_line_ends(const uint8_t* view, size_t size, uint8_t* out) {
  size_t i = 0, o = 0;
  // The copies from an LF read up to 15 bytes past the piece.
  for (; i + 2 * SCAN_WIDTH <= size; i += SCAN_WIDTH) {
    uint32_t lf = match_mask16(view + i, 0x0A);
    memcpy(out + o, view + i, SCAN_WIDTH);
    for (; lf != 0; lf &= lf - 1) {
      unsigned at = static_cast<unsigned>(std::countr_zero(lf));
      out[o + at] = 0x0D;
      memcpy(out + o + at + 1, view + i + at, SCAN_WIDTH);
      ++o;
    }
    o += SCAN_WIDTH;
  }
  for (; i < size; ++i) o += expand_byte(view[i], out + o);
  return o;
}

// Bit k is set for each LF at[k] that does not follow a CR; `after_cr` carries
// whether the byte before at[0] is a CR, and is left saying whether at[15] is.
uint32_t lone_lf_mask16(const uint8_t* at, bool& after_cr) {
  uint32_t cr = match_mask16(at, 0x0D);
  uint32_t follows_cr = (cr << 1) | (after_cr ? 1u : 0u);
  after_cr = (cr >> 15) & 1;
  return match_mask16(at, 0x0A) & ~follows_cr;
}

// Writes `size` file bytes to `out` with a CR put before every LF that does not
// follow one; the count written, at most 2 * size.
size_t expand_lone_line_ends(const uint8_t* bytes, size_t size, bool& after_cr, uint8_t* out) {
  size_t i = 0, o = 0;
  for (; i + 2 * SCAN_WIDTH <= size; i += SCAN_WIDTH) {
    uint32_t lone = lone_lf_mask16(bytes + i, after_cr);
    memcpy(out + o, bytes + i, SCAN_WIDTH);
    for (; lone != 0; lone &= lone - 1) {
      unsigned at = static_cast<unsigned>(std::countr_zero(lone));
      out[o + at] = 0x0D;
      memcpy(out + o + at + 1, bytes + i + at, SCAN_WIDTH);
      ++o;
    }
    o += SCAN_WIDTH;
  }
  for (; i < size; ++i) {
    if (bytes[i] == 0x0A && !after_cr) out[o++] = 0x0D;
    out[o++] = bytes[i];
    after_cr = bytes[i] == 0x0D;
  }
  return o;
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

uint32_t crc32_update_crlf(uint32_t crc, const uint8_t* view, size_t size, CrcKernel kernel) {
  alignas(64) uint8_t stage[2 * ASCII_STAGE_VIEW_BYTES];
  while (size > 0) {
    size_t piece = size < ASCII_STAGE_VIEW_BYTES ? size : ASCII_STAGE_VIEW_BYTES;
    crc = kernel(crc, stage, expand_line_ends(view, piece, stage));
    view += piece;
    size -= piece;
  }
  return crc;
}

bool crc32_text_view(TextModeReader& reader, uint32_t& crc, CrcKernel kernel) {
  for (std::span<const uint8_t> block; !(block = reader.next_block()).empty();)
    crc = crc32_update_crlf(crc, block.data(), block.size(), kernel);
  return !reader.failed();
}
