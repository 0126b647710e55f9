// Every compiled CRC-32 kernel against the byte-at-a-time reference table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checksum/crc32.h"
#include "checksum/crc32_kernels.h"
#include "checksum/crc_table.h"

namespace {

// Works on the bare register, without the inversion before and after that a finished CRC has, so
// it can be compared with a kernel from any starting value.
uint32_t reference_update(uint32_t crc, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = CRC_TABLE.update(crc, data[i]);
  return crc;
}

// The seed fixes the bytes, so a failure comes back with the same data on the next run.
std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// The parameter is an index into CRC32_KERNELS, and every TEST_P body reaches its kernel through
// the static update of this class.
class Crc32KernelTest : public testing::TestWithParam<size_t> {
 protected:
  // A skip in SetUp keeps the test body from running, so a kernel is never called on a processor
  // that lacks its instructions.
  void SetUp() override {
    if (!kernel().usable()) GTEST_SKIP() << kernel().name << " cannot run on this processor";
  }
  static const Crc32Kernel& kernel() { return CRC32_KERNELS[GetParam()]; }
  static uint32_t update(uint32_t crc, const uint8_t* data, size_t size) { return kernel().update(crc, data, size); }
};

// The kernel only advances the register, so the test sets it to all ones first and inverts it at
// the end. CBF43926 is the published CRC-32 of these nine digits.
TEST_P(Crc32KernelTest, GivesTheCheckValue) {
  const std::string digits = "123456789";
  EXPECT_EQ(update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(digits.data()), digits.size()) ^ 0xFFFFFFFFu,
            0xCBF43926u);
}

// Every length through the short-input, single-lane and eight-lane paths and
// their tails, at every alignment, from a register that differs each time.
TEST_P(Crc32KernelTest, MatchesTheReferenceAtEveryLengthAndOffset) {
  // The 64 spare bytes keep the longest read inside the buffer: offset 63 and size 1024 end at
  // byte 1087 of 1088.
  const std::vector<uint8_t> data = random_bytes(1024 + 64, 1);
  std::mt19937 generator(2);
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t size = 0; size <= 1024; ++size) {
      const auto initial = static_cast<uint32_t>(generator());
      ASSERT_EQ(update(initial, data.data() + offset, size), reference_update(initial, data.data() + offset, size))
          << "size " << size << " offset " << offset;
    }
  }
}

// Lengths spread evenly over the powers of two up to 5 MiB, every length
// through the remainders of the widest lanes, at odd alignments.
TEST_P(Crc32KernelTest, MatchesTheReferenceOnRandomLengthsAlignmentsAndRegisters) {
  const std::vector<uint8_t> data = random_bytes((5 << 20) + 64, 7);
  std::mt19937 generator(8);
  for (int round = 0; round < 300; ++round) {
    // The shift runs from 0 to 22, so a size stays below 4 MiB and fits the buffer at any offset
    // up to 63. Drawing the power first gives short lengths as many rounds as long ones.
    const size_t size = generator() % (size_t{1} << (generator() % 23)), offset = generator() % 64;
    const auto initial = static_cast<uint32_t>(generator());
    ASSERT_EQ(update(initial, data.data() + offset, size), reference_update(initial, data.data() + offset, size))
        << "size " << size << " offset " << offset;
  }
  for (size_t size = 1024; size <= 2600; ++size) {
    const auto initial = static_cast<uint32_t>(generator());
    ASSERT_EQ(update(initial, data.data() + 3, size), reference_update(initial, data.data() + 3, size)) << size;
  }
}

// The register that one call returns is the start of the next, with no inversion between them. A
// kernel that kept its own state or finished the CRC itself would fail here.
TEST_P(Crc32KernelTest, RandomSplitsEqualOneCall) {
  const std::vector<uint8_t> data = random_bytes(1 << 20, 3);
  const uint32_t whole = update(0xFFFFFFFFu, data.data(), data.size());
  EXPECT_EQ(whole, reference_update(0xFFFFFFFFu, data.data(), data.size()));
  std::mt19937 generator(4);
  for (int round = 0; round < 20; ++round) {
    uint32_t crc = 0xFFFFFFFFu;
    size_t done = 0;
    while (done < data.size()) {
      // Mostly short pieces, now and then a long one.
      size_t piece = generator() % 8 == 0 ? generator() % 100000 : generator() % 300;
      // Cuts the last piece to what is left. A piece may also be empty, and then the call must
      // hand the register back unchanged.
      piece = std::min(piece, data.size() - done);
      crc = update(crc, data.data() + done, piece);
      done += piece;
    }
    ASSERT_EQ(crc, whole) << "round " << round;
  }
}

TEST_P(Crc32KernelTest, MatchesTheReferenceOnMebibytesOfRandomData) {
  const std::vector<uint8_t> data = random_bytes(4 << 20, 5);
  EXPECT_EQ(update(0xFFFFFFFFu, data.data(), data.size()), reference_update(0xFFFFFFFFu, data.data(), data.size()));
  // Runs of equal bytes, as in sparse or padded files.
  const std::vector<uint8_t> zeros(3 << 20, 0), ones(3 << 20, 0xFF);
  // From a zero register, zero bytes leave the register at zero, so any constant that a kernel
  // mixes in by mistake would show.
  EXPECT_EQ(update(0, zeros.data(), zeros.size()), reference_update(0, zeros.data(), zeros.size()));
  EXPECT_EQ(update(0xFFFFFFFFu, ones.data(), ones.size()), reference_update(0xFFFFFFFFu, ones.data(), ones.size()));
}

// The range excludes its end, so each index of the table gets one instance. Kernels that cannot
// run here still appear, as skipped.
INSTANTIATE_TEST_SUITE_P(EveryKernel, Crc32KernelTest, testing::Range<size_t>(0, CRC32_KERNEL_COUNT),
                         [](const testing::TestParamInfo<size_t>& kernel) {
                           std::string name = CRC32_KERNELS[kernel.param].name;
                           // GoogleTest does not take punctuation or spaces in the name of a
                           // parameter, so they become underscores. Two kernel names that differ
                           // only in such characters would collide.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Goes through crc32_update, which picks the kernel itself, where the tests above name one.
TEST(Crc32Update, UsesAKernelThatMatchesTheReference) {
  const std::vector<uint8_t> data = random_bytes(100000, 6);
  EXPECT_EQ(crc32_update(0x12345678u, data.data(), data.size()),
            reference_update(0x12345678u, data.data(), data.size()));
  // The portable kernel is the last resort and always there.
  EXPECT_TRUE(CRC32_KERNELS[CRC32_KERNEL_COUNT - 1].usable());
}

}  // namespace
