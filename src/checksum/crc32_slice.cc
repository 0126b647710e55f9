// The portable CRC-32 kernel: slicing-by-16 through generated tables, sixteen
// independent lookups per 16 bytes in place of sixteen dependent ones.
#include "checksum/crc32_kernels.h"

namespace {

// Byte by byte, so the result does not depend on the processor's byte order;
// compilers turn it into one load where the order is little-endian.
inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t crc32_slice_by_16(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size >= 16) {
    crc = crc32_slice_word(load_le32(p) ^ crc, 12) ^ crc32_slice_word(load_le32(p + 4), 8) ^
          crc32_slice_word(load_le32(p + 8), 4) ^ crc32_slice_word(load_le32(p + 12), 0);
    p += 16;
    size -= 16;
  }
  if (size == 0) return crc;
  // The last 1 to 15 bytes in one step as well: each word, and each byte past
  // the last whole word, looked up as followed by the bytes after it. The
  // register meets the first four bytes; what of it reaches past the tail
  // stays, shifted.
  uint32_t next = size < 4 ? crc >> (8 * size) : 0;
  size_t i = 0;
  for (; i + 4 <= size; i += 4)
    next ^= crc32_slice_word(load_le32(p + i) ^ (i == 0 ? crc : 0), static_cast<int>(size - i - 4));
  for (; i < size; ++i) next ^= CRC32_SLICE_TABLES[size - 1 - i][(p[i] ^ (i < 4 ? crc >> (8 * i) : 0)) & 0xFF];
  return next;
}
