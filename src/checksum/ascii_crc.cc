// Expands LF to CR LF into a small staging buffer and hands it to the CRC kernel
// in large pieces. Words of eight bytes without an LF are copied whole.
#include "checksum/ascii_crc.h"

#include <cstring>

namespace {

constexpr size_t ASCII_STAGE_VIEW_BYTES = 8192;  // expands to at most twice as many

constexpr uint64_t ASCII_ONES = 0x0101010101010101u;
constexpr uint64_t ASCII_HIGHS = 0x8080808080808080u;

bool word_has_lf(uint64_t word) {
  uint64_t x = word ^ (ASCII_ONES * 0x0A);
  return ((x - ASCII_ONES) & ~x & ASCII_HIGHS) != 0;
}

// Writes `size` view bytes to `out` with every LF preceded by CR; the count written.
size_t expand_line_ends(const uint8_t* view, size_t size, uint8_t* out) {
  size_t i = 0, o = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    memcpy(&word, view + i, 8);
    if (!word_has_lf(word)) {
      memcpy(out + o, &word, 8);
      o += 8;
      continue;
    }
    // Branch-free: the CR is always written and kept only before an LF.
    for (size_t k = 0; k < 8; ++k) {
      uint8_t b = view[i + k];
      out[o] = 0x0D;
      o += b == 0x0A;
      out[o++] = b;
    }
  }
  for (; i < size; ++i) {
    uint8_t b = view[i];
    out[o] = 0x0D;
    o += b == 0x0A;
    out[o++] = b;
  }
  return o;
}

}  // namespace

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
