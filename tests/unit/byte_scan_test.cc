#include "checksum/byte_scan.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ByteScan, MarksExactlyTheMatchingBytes) {
  std::mt19937 random(16);
  for (int round = 0; round < 2000; ++round) {
    uint8_t bytes[SCAN_WIDTH];
    uint8_t value = static_cast<uint8_t>(random());
    // Neighbours of the value (and 0x80 apart) are where a carry or a borrow would show.
    const uint8_t near[] = {value, static_cast<uint8_t>(value + 1), static_cast<uint8_t>(value - 1),
                            static_cast<uint8_t>(value ^ 0x80), static_cast<uint8_t>(random())};
    uint32_t expected = 0;
    for (size_t k = 0; k < SCAN_WIDTH; ++k) {
      bytes[k] = near[random() % 5];
      if (bytes[k] == value) expected |= 1u << k;
    }
    EXPECT_EQ(match_mask16(bytes, value), expected) << round;
    EXPECT_EQ(match_mask16_portable(bytes, value), expected) << round;
  }
}

}  // namespace
