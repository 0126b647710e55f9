// What the x86 folding kernels share: 128-bit folds, the fold of a last partial
// block, the reduction of a block to the CRC register, and inputs under 256 bytes.
#pragma once

#include "platform/compiler.h"

#if defined(VERLIX_X86)

#include <immintrin.h>

#include "checksum/crc32_constants.h"

// PCLMULQDQ with the SSSE3 shuffle and SSE4.1 blend of the partial block.
#define CRC32_PCLMUL_TARGET VERLIX_TARGET_X86("pclmul,sse4.1")

namespace crc32_x86 {

/// Below this many bytes the portable kernel's lookups, all independent of
/// one another, take less time than the folds' chain of multiplications.
constexpr size_t FOLD_MIN_SIZE = 48;

/// The two halves of a 128-bit block are multiplied by `high` (the first eight
/// bytes) and `low` (the last eight).
CRC32_PCLMUL_TARGET inline __m128i multipliers(uint64_t high, uint64_t low) {
  return _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
}

CRC32_PCLMUL_TARGET inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

/// A 128-bit block times x^D (mod P), as a 96-bit value: each half times its multiplier.
CRC32_PCLMUL_TARGET inline __m128i fold(__m128i block, __m128i by) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x00), _mm_clmulepi64_si128(block, by, 0x11));
}

CRC32_PCLMUL_TARGET inline __m128i fold_into(__m128i block, __m128i by, __m128i next) {
  return _mm_xor_si128(fold(block, by), next);
}

/// The block `x` followed by the `size` (1 to 15) bytes at `tail`, as one block
/// with the same remainder; the 16 bytes before `tail` must be readable.
CRC32_PCLMUL_TARGET inline __m128i fold_partial(__m128i x, const uint8_t* tail, size_t size) {
  // Shuffle indexes: from SHUFFLES + size, the block's first `size` bytes moved
  // to its end; from SHUFFLES + 16 + size, the rest moved to its start.
  alignas(16) static constexpr uint8_t SHUFFLES[48] = {
      0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
      0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
      0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
  };
  const __m128i to_end = load(SHUFFLES + size), to_start = load(SHUFFLES + 16 + size);
  // The overflow: zeros, then the first `size` bytes of x, a block before the rest.
  const __m128i overflow = _mm_shuffle_epi8(x, to_end);
  // The rest of x, then the tail (the last 16 bytes of the input, where to_end is not 0x80).
  const __m128i rest = _mm_blendv_epi8(load(tail + size - 16), _mm_shuffle_epi8(x, to_start), to_end);
  return fold_into(overflow, multipliers(CRC32_FOLD_128_HIGH, CRC32_FOLD_128_LOW), rest);
}

/// The register after the 16 bytes of `x` from a zero register, by Barrett's
/// method: three multiplications in a row, with no table lookup to wait for.
CRC32_PCLMUL_TARGET inline uint32_t reduce(__m128i x) {
  const __m128i barrett =
      _mm_set_epi64x(static_cast<long long>(CRC32_BARRETT_POLY), static_cast<long long>(CRC32_BARRETT_QUOTIENT));
  // The first 64 bits folded onto the last: 96 bits with the same remainder.
  const __m128i y =
      _mm_xor_si128(_mm_clmulepi64_si128(x, _mm_cvtsi64_si128(CRC32_BARRETT_X95), 0x00), _mm_srli_si128(x, 8));
  // Their quotient by P, times P: XORed in, it leaves the remainder in bits 64 to 95.
  const __m128i quotient = _mm_clmulepi64_si128(y, barrett, 0x00);
  const __m128i multiple = _mm_clmulepi64_si128(quotient, barrett, 0x10);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(y, multiple), 2));
}

/// `block` folded forward over `blocks` (1 to 6) more 16-byte blocks, and XORed into `sum`.
CRC32_PCLMUL_TARGET inline __m128i fold_over_blocks(__m128i sum, __m128i block, size_t blocks) {
  return _mm_xor_si128(sum, fold(block, load(reinterpret_cast<const uint8_t*>(CRC32_FOLD_BY_BLOCKS[blocks]))));
}

/// The register after `size` bytes, for 16 <= size < 256: four lanes folded 64
/// bytes at a time; then the lanes and the whole 16-byte blocks after them,
/// each folded straight onto the last of them, all at once; then the rest.
CRC32_PCLMUL_TARGET inline uint32_t update_short(uint32_t crc, const uint8_t* p, size_t size) {
  // The register enters as the first four message bytes XORed with it.
  __m128i x = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i sum = _mm_setzero_si128();
  if (size >= 64) {
    const __m128i by512 = multipliers(CRC32_FOLD_512_HIGH, CRC32_FOLD_512_LOW);
    __m128i v1 = load(p + 16), v2 = load(p + 32), v3 = load(p + 48);
    for (p += 64, size -= 64; size >= 64; p += 64, size -= 64) {
      x = fold_into(x, by512, load(p));
      v1 = fold_into(v1, by512, load(p + 16));
      v2 = fold_into(v2, by512, load(p + 32));
      v3 = fold_into(v3, by512, load(p + 48));
    }
    const size_t blocks = size / 16;
    sum = fold_over_blocks(fold_over_blocks(fold_over_blocks(sum, x, blocks + 3), v1, blocks + 2), v2, blocks + 1);
    x = v3;
  } else {
    p += 16;
    size -= 16;
  }
  // `x` is the block before the whole ones left.
  for (size_t blocks = size / 16; blocks > 0; --blocks, p += 16) {
    sum = fold_over_blocks(sum, x, blocks);
    x = load(p);
  }
  x = _mm_xor_si128(sum, x);
  if (size % 16 > 0) x = fold_partial(x, p, size % 16);
  return reduce(x);
}

/// Whether the processor has what every x86 folding kernel needs.
inline bool pclmul_usable() { return VERLIX_CPU_SUPPORTS("pclmul") && VERLIX_CPU_SUPPORTS("sse4.1"); }

}  // namespace crc32_x86

#endif
