// The CRC combine against one sequential pass, through every kernel the
// processor can run, and the multiplications it is made of against each other.
#include "checksum/crc32_combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "checksum/crc32_constants.h"
#include "checksum/crc32_kernels.h"

namespace {

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

uint32_t finished_crc(const Crc32Kernel& kernel, const uint8_t* data, size_t size) {
  return kernel.update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

TEST(Crc32Combine, JoinsTwoPiecesAtAnySplit) {
  const std::vector<uint8_t> data = random_bytes(3 << 20, 1);
  std::mt19937 generator(2);
  for (size_t k = 0; k < CRC32_KERNEL_COUNT; ++k) {
    const Crc32Kernel& kernel = CRC32_KERNELS[k];
    if (!kernel.usable()) continue;
    SCOPED_TRACE(kernel.name);
    for (int round = 0; round < 200; ++round) {
      // Lengths over every power of two, the split anywhere, the ends included.
      const size_t size = generator() % (size_t{1} << (generator() % 22));
      const size_t split = round % 10 == 0 ? (round % 20 == 0 ? 0 : size) : generator() % (size + 1);
      const uint32_t crc_a = finished_crc(kernel, data.data(), split);
      const uint32_t crc_b = finished_crc(kernel, data.data() + split, size - split);
      ASSERT_EQ(crc32_combine(crc_a, crc_b, size - split), finished_crc(kernel, data.data(), size))
          << "size " << size << " split " << split;
    }
  }
}

TEST(Crc32Combine, JoinsManyPiecesLeftToRight) {
  const std::vector<uint8_t> data = random_bytes(1 << 20, 3);
  const Crc32Kernel& portable = CRC32_KERNELS[CRC32_KERNEL_COUNT - 1];
  const uint32_t whole = finished_crc(portable, data.data(), data.size());
  std::mt19937 generator(4);
  for (int round = 0; round < 20; ++round) {
    uint32_t crc = 0;  // the CRC of no bytes
    for (size_t done = 0; done < data.size();) {
      // Empty pieces among short and long ones.
      size_t piece = generator() % 4 == 0 ? 0 : generator() % (round % 2 ? 300 : 200000);
      piece = std::min(piece, data.size() - done);
      crc = crc32_combine(crc, finished_crc(portable, data.data() + done, piece), piece);
      done += piece;
    }
    ASSERT_EQ(crc, whole) << round;
  }
}

// Lengths no test could checksum: joining is associative, and a run of zero
// bytes joined on is the same as those bytes checksummed.
TEST(Crc32Combine, HoldsForLengthsUpToTwoToTheSixtyFour) {
  std::mt19937_64 generator(5);
  for (int round = 0; round < 1000; ++round) {
    const uint32_t a = static_cast<uint32_t>(generator()), b = static_cast<uint32_t>(generator()),
                   c = static_cast<uint32_t>(generator());
    const uint64_t n = generator() >> (generator() % 64), m = generator() >> (generator() % 64);
    ASSERT_EQ(crc32_combine(crc32_combine(a, b, n), c, m), crc32_combine(a, crc32_combine(b, c, m), n + m)) << round;
  }
  std::vector<uint8_t> digits_then_zeros(9 + (5 << 20), 0);
  std::copy_n("123456789", 9, digits_then_zeros.begin());
  const Crc32Kernel& kernel = CRC32_KERNELS[CRC32_KERNEL_COUNT - 1];
  for (size_t zeros : {size_t{1}, size_t{255}, size_t{4096}, size_t{5} << 20, (size_t{5} << 20) - 13}) {
    const uint32_t crc_zeros = finished_crc(kernel, digits_then_zeros.data() + 9, zeros);
    EXPECT_EQ(crc32_combine(0xCBF43926u, crc_zeros, zeros), finished_crc(kernel, digits_then_zeros.data(), 9 + zeros))
        << zeros;
  }
}

TEST(Crc32Multiply, BothWaysAgreeAndSquareThePowers) {
  const uint32_t one = 0x80000000u;  // x^0 as a register
  std::mt19937 generator(6);
  for (int round = 0; round < 100000; ++round) {
    const auto a = static_cast<uint32_t>(generator()), b = static_cast<uint32_t>(generator());
    ASSERT_EQ(crc32_multiply_portable(a, b), crc32_multiply_portable(b, a));
    ASSERT_EQ(crc32_multiply_portable(a, one), a);
    if (crc32_multiply_clmul_usable()) {
      ASSERT_EQ(crc32_multiply_clmul(a, b), crc32_multiply_portable(a, b)) << round;
    }
  }
  // Each generated power is the square of the one before.
  for (int j = 0; j + 1 < 64; ++j)
    EXPECT_EQ(crc32_multiply_portable(CRC32_ZERO_BYTES_POWERS[j], CRC32_ZERO_BYTES_POWERS[j]),
              CRC32_ZERO_BYTES_POWERS[j + 1])
        << j;
}

}  // namespace
