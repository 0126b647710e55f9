// The CRC combine: the register after B zero bytes is the register times
// x^(8 * |B|) modulo P, and since the CRC is linear, CRC(A B) is that product
// of CRC(A) XOR CRC(B); the presets and complements cancel out. The power is
// made of the generated x^(8 * 2^j), one multiplication per bit set in |B|.
#include "checksum/crc32_combine.h"

#include <bit>

#include "checksum/crc32_constants.h"
#include "checksum/crc32_kernels.h"
#include "platform/compiler.h"

#if defined(VERLIX_X86)
#include <immintrin.h>
#endif

namespace {

// The 63-bit carry-less product of two registers (bit k holding x^(62-k)) modulo P.
uint32_t reduce_product(uint64_t product) {
  // Shifted, bit m holds x^(63-m): the low word is the part of degree 32 and
  // up, which four zero bytes take modulo P; the high word is the rest.
  product <<= 1;
  return crc32_slice_word(static_cast<uint32_t>(product), 0) ^ static_cast<uint32_t>(product >> 32);
}

uint32_t (*chosen_multiply())(uint32_t, uint32_t) {
  return crc32_multiply_clmul_usable() ? crc32_multiply_clmul : crc32_multiply_portable;
}

}  // namespace

uint32_t crc32_multiply_portable(uint32_t a, uint32_t b) {
  uint64_t product = 0;
  for (int i = 0; i < 32; ++i) product ^= (static_cast<uint64_t>(b) << i) & (0 - static_cast<uint64_t>(a >> i & 1));
  return reduce_product(product);
}

#if defined(VERLIX_X86)

VERLIX_TARGET_X86("pclmul") uint32_t crc32_multiply_clmul(uint32_t a, uint32_t b) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
  uint64_t low;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&low), product);
  return reduce_product(low);
}

bool crc32_multiply_clmul_usable() { return VERLIX_CPU_SUPPORTS("pclmul"); }

#else

uint32_t crc32_multiply_clmul(uint32_t a, uint32_t b) { return crc32_multiply_portable(a, b); }
bool crc32_multiply_clmul_usable() { return false; }

#endif

// Zero bytes fed with no preset or complement only shift the register: it
// is multiplied by x^(8 * count).
uint32_t crc32_feed_zeros(uint32_t reg, uint64_t count) {
  // Picked once; a function-local static, so threads may race to the first call.
  static const auto multiply = chosen_multiply();
  for (; count != 0; count &= count - 1) reg = multiply(reg, CRC32_ZERO_BYTES_POWERS[std::countr_zero(count)]);
  return reg;
}

uint32_t crc32_combine(uint32_t crc_a, uint32_t crc_b, uint64_t length_b) {
  return crc32_feed_zeros(crc_a, length_b) ^ crc_b;
}
