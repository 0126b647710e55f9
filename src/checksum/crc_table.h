// The CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, preset and final
// complement) and its byte-at-a-time table: the plain reference that every
// fast kernel is checked against.
#pragma once

#include <cstdint>

class CrcTable {
 public:
  constexpr CrcTable() { build_crc_table(); }

  /// The reference update of a CRC register with one byte.
  constexpr uint32_t update(uint32_t crc, uint8_t byte) const { return entries_[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

 private:
  constexpr void build_crc_table() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      entries_[i] = c;
    }
  }

  uint32_t entries_[256] = {};
};

/// Process-wide because the table is a constant of the polynomial, the same
/// for every caller: built at compile time and never changed, so any thread
/// may read it and none needs a copy of its own.
inline constexpr CrcTable CRC_TABLE;
