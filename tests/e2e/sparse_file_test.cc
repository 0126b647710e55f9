// Sparse files on the real file system: a terabyte of holes around a few
// runs of data is listed with the CRC of every byte, without reading the holes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "fixture.h"

namespace {

constexpr uint64_t TIB = uint64_t{1} << 40;

// The CRC register after `count` zero bytes, by squaring the operator that
// one zero bit applies: an oracle apart from the product's own.
uint32_t feed_zeros(uint32_t crc, uint64_t count) {
  using Operator = std::array<uint32_t, 32>;
  auto apply = [](const Operator& op, uint32_t bits) {
    uint32_t result = 0;
    for (size_t i = 0; bits != 0; ++i, bits >>= 1)
      if (bits & 1) result ^= op[i];
    return result;
  };
  auto square = [&](const Operator& op) {
    Operator squared;
    for (size_t i = 0; i < 32; ++i) squared[i] = apply(op, op[i]);
    return squared;
  };
  Operator op;
  op[0] = 0xEDB88320u;
  for (size_t i = 1; i < 32; ++i) op[i] = 1u << (i - 1);
  op = square(square(square(op)));  // one zero byte
  for (; count != 0; count >>= 1, op = square(op))
    if (count & 1) crc = apply(op, crc);
  return crc;
}

uint32_t feed_bytes(uint32_t crc, const std::string& bytes) {
  for (char byte : bytes) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return crc;
}

struct DataRun {
  uint64_t offset;
  std::string bytes;
};

TEST(SparseFile, ATerabyteOfHolesIsListedWithTheChecksumOfEveryByte) {
  ScratchTree tree;
  const std::string path = tree.path("t/sparse");
  tree.file("t/sparse", "");
  // No CR, LF or Ctrl-Z: text mode gives the same CRC, so it is checked too.
  std::string first(3 << 20, 'd');
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + i * 7 % 23);
  const DataRun runs[] = {{4096 * 3, first}, {TIB / 2 + 5, "middle"}, {TIB - 4096, std::string(4096, 'e')}};
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const DataRun& run : runs)
    ASSERT_EQ(pwrite(fd, run.bytes.data(), run.bytes.size(), static_cast<off_t>(run.offset)),
              static_cast<ssize_t>(run.bytes.size()));
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(TIB)), 0);
  const bool has_holes = lseek(fd, 0, SEEK_HOLE) == 0;
  close(fd);
  if (!has_holes) GTEST_SKIP() << "the scratch folder's file system keeps no holes";

  uint32_t crc = 0xFFFFFFFFu;
  uint64_t at = 0;
  for (const DataRun& run : runs) {
    crc = feed_bytes(feed_zeros(crc, run.offset - at), run.bytes);
    at = run.offset + run.bytes.size();
  }
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", feed_zeros(crc, TIB - at) ^ 0xFFFFFFFFu);
  // Reading a terabyte of zeros would take minutes.
  RunOptions options;
  options.timeout_seconds = 30;
  for (const char* letters : {"-r", "-ar"}) {
    const RunResult listed = run_verlix({letters, "t/"}, tree.root(), options);
    EXPECT_EQ(listed.output, HEADER + line(hex, TIB, path)) << letters;
    EXPECT_EQ(listed.status, 0) << letters;
  }
}

}  // namespace
