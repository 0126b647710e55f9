// The x86 CRC-32 kernel: carry-less multiplication (PCLMULQDQ) folds eight
// 128-bit lanes at a time; compiled for any x86 build, chosen only where CPUID has it.
#include "platform/compiler.h"

#if defined(VERLIX_X86)

#include <immintrin.h>

#include "checksum/crc32_constants.h"
#include "checksum/crc32_kernels.h"

#define CRC32_PCLMUL_TARGET VERLIX_TARGET_X86("pclmul")

namespace {

// Below this the set-up and the final 16-byte reduction cost more than they save.
constexpr size_t PCLMUL_MIN_SIZE = 32;
constexpr size_t PREFETCH_DISTANCE = 4096;

CRC32_PCLMUL_TARGET inline __m128i multipliers(uint64_t high, uint64_t low) {
  return _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
}

CRC32_PCLMUL_TARGET inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A 128-bit block times x^D (mod P), as a 96-bit value: each half times its multiplier.
CRC32_PCLMUL_TARGET inline __m128i fold(__m128i block, __m128i by) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x00), _mm_clmulepi64_si128(block, by, 0x11));
}

CRC32_PCLMUL_TARGET inline __m128i fold_into(__m128i block, __m128i by, __m128i next) {
  return _mm_xor_si128(fold(block, by), next);
}

}  // namespace

CRC32_PCLMUL_TARGET uint32_t crc32_pclmul(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size < PCLMUL_MIN_SIZE) return crc32_slice_by_16(crc, p, size);

  const __m128i by128 = multipliers(CRC32_FOLD_128_HIGH, CRC32_FOLD_128_LOW);
  // The register enters as the first four message bytes XORed with it.
  __m128i x = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  if (size >= 256) {
    const __m128i by1024 = multipliers(CRC32_FOLD_1024_HIGH, CRC32_FOLD_1024_LOW);
    __m128i v0 = x, v1 = load(p + 16), v2 = load(p + 32), v3 = load(p + 48);
    __m128i v4 = load(p + 64), v5 = load(p + 80), v6 = load(p + 96), v7 = load(p + 112);
    p += 128;
    size -= 128;
    while (size >= 128) {
      _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE + 64), _MM_HINT_T0);
      v0 = fold_into(v0, by1024, load(p));
      v1 = fold_into(v1, by1024, load(p + 16));
      v2 = fold_into(v2, by1024, load(p + 32));
      v3 = fold_into(v3, by1024, load(p + 48));
      v4 = fold_into(v4, by1024, load(p + 64));
      v5 = fold_into(v5, by1024, load(p + 80));
      v6 = fold_into(v6, by1024, load(p + 96));
      v7 = fold_into(v7, by1024, load(p + 112));
      p += 128;
      size -= 128;
    }
    const __m128i by512 = multipliers(CRC32_FOLD_512_HIGH, CRC32_FOLD_512_LOW);
    const __m128i by256 = multipliers(CRC32_FOLD_256_HIGH, CRC32_FOLD_256_LOW);
    v0 = fold_into(v0, by512, v4);
    v1 = fold_into(v1, by512, v5);
    v2 = fold_into(v2, by512, v6);
    v3 = fold_into(v3, by512, v7);
    v0 = fold_into(v0, by256, v2);
    v1 = fold_into(v1, by256, v3);
    x = fold_into(v0, by128, v1);
  } else {
    p += 16;
    size -= 16;
  }
  while (size >= 16) {
    x = fold_into(x, by128, load(p));
    p += 16;
    size -= 16;
  }
  // The 16 bytes left in x have the same remainder as everything before; the
  // table kernel takes it to 32 bits and then the tail.
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
  return crc32_slice_by_16(crc32_slice_by_16(0, last, 16), p, size);
}

bool crc32_pclmul_usable() { return cpu_has_pclmul(); }

#endif
