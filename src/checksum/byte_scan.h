// Sixteen bytes at a time: the mask of the bytes that equal a given value, with
// SSE2 where the target has it and plain 64-bit arithmetic elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/compiler.h"

#if defined(VERLIX_SSE2)
#include <emmintrin.h>
#endif

constexpr size_t SCAN_WIDTH = 16;

/// Bit k is set when at[k] equals `value`, for k from 0 to 15; plain 64-bit
/// arithmetic, for targets without SSE2 (and for testing on those with it).
inline uint32_t match_mask16_portable(const uint8_t* at, uint8_t value) {
  constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Fu;
  uint32_t mask = 0;
  for (int half = 0; half < 2; ++half) {
    uint64_t word = 0;
    for (int k = 0; k < 8; ++k) word |= static_cast<uint64_t>(at[8 * half + k]) << (8 * k);
    uint64_t t = word ^ (0x0101010101010101u * value);
    // Bit 8k is set for each byte k that was zero (no carry crosses a byte);
    // one multiplication gathers them into the top byte.
    uint64_t zero = ~(((t & LOW7) + LOW7) | t | LOW7) >> 7;
    mask |= static_cast<uint32_t>((zero * 0x0102040810204080u) >> 56) << (8 * half);
  }
  return mask;
}

/// Bit k is set when at[k] equals `value`, for k from 0 to 15.
inline uint32_t match_mask16(const uint8_t* at, uint8_t value) {
#if defined(VERLIX_SSE2)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)))));
#else
  return match_mask16_portable(at, value);
#endif
}
