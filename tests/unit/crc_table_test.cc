/*
 * Checks the CRC-32 table against known values and against a second table built on the spot. Each
 * known input also goes through crc32_update, which must agree with the byte-by-byte loop. Both
 * work on the raw register, so the tests do the inversions.
 */
#include "checksum/crc_table.h"

#include <gtest/gtest.h>

#include <string>

#include "checksum/crc32.h"

namespace {

uint32_t reference_crc(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : text) crc = CRC_TABLE.update(crc, static_cast<uint8_t>(c));
  return crc ^ 0xFFFFFFFFu;
}

TEST(CrcTable, GivesTheCatalogueValues) {
  const struct {
    std::string input;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"abc", 0x352441C2},
      {"123456789", 0xCBF43926},
      {"a\nb\n", 0x18572A97},
      {"a\r\nb\r\n", 0xFB6FD194},
      {"\x9d\x0a\xd9\x6d", 0x00000000},
      {"\xff\xff\xff\xff", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reference_crc(c.input), c.crc) << c.input;
    EXPECT_EQ(crc32_update(0xFFFFFFFFu, c.input.data(), c.input.size()) ^ 0xFFFFFFFFu, c.crc) << c.input;
  }
}

TEST(CrcTable, EveryTableIsTheSame) {
  CrcTable another;
  // From a zero register one step returns the table entry for that byte, so these 256 calls
  // compare the tables in full.
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    EXPECT_EQ(another.update(0, byte), CRC_TABLE.update(0, byte));
  }
  EXPECT_EQ(CRC_TABLE.update(0, 1), 0x77073096u);
  EXPECT_EQ(CRC_TABLE.update(0, 255), 0x2D02EF8Du);
}

}  // namespace
