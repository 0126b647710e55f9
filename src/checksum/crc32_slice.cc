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
  // The tail: eight and four bytes at once where they are there, then bytes.
  if (size >= 8) {
    crc = crc32_slice_word(load_le32(p) ^ crc, 4) ^ crc32_slice_word(load_le32(p + 4), 0);
    p += 8;
    size -= 8;
  }
  if (size >= 4) {
    crc = crc32_slice_word(load_le32(p) ^ crc, 0);
    p += 4;
    size -= 4;
  }
  while (size-- > 0) crc = CRC32_SLICE_TABLES[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}
