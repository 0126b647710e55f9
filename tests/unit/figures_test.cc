// The figures of a file's line against printf's, which they stand in for:
// every digit count, the ends of each range, and random values.
#include "format/figures.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printed(const char* format, uint64_t value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, format, value);
  return std::string(text, static_cast<size_t>(length));
}

TEST(Figures, WriteWhatPrintfWrites) {
  std::vector<uint64_t> values = {0, 1, 9, 10, 0xF, 0x10, 0xFFFF'FFFF, 0x1'0000'0000, UINT64_MAX};
  for (uint64_t power = 1; power <= UINT64_MAX / 10; power *= 10)
    values.insert(values.end(), {power - 1, power, power + 1});
  std::mt19937_64 random(5);
  for (int i = 0; i < 1000; ++i) values.push_back(random() >> (random() % 64));
  for (uint64_t value : values) {
    const auto crc = static_cast<uint32_t>(value);
    EXPECT_EQ(std::string_view(crc_digits(crc, HexCase::lower)), printed("%08" PRIx64, crc)) << value;
    EXPECT_EQ(std::string_view(crc_digits(crc, HexCase::upper)), printed("%08" PRIX64, crc)) << value;
    EXPECT_EQ(std::string_view(decimal_digits(value)), printed("%" PRIu64, value)) << value;
  }
}

}  // namespace
