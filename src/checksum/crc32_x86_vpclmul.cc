// The wide x86 CRC-32 kernels: VPCLMULQDQ folds eight 256-bit lanes (with AVX2)
// or eight 512-bit lanes (with AVX-512) at a time, each 128-bit half or quarter
// a block as in the 128-bit kernel. Compiled for any x86 build, chosen only
// where CPUID has the instructions and the OS saves the wide registers.
#include "platform/compiler.h"

#if defined(VERLIX_X86)

#include "checksum/crc32_kernels.h"
#include "checksum/crc32_x86_fold.h"

#define CRC32_AVX2_TARGET VERLIX_TARGET_X86("avx2,vpclmulqdq,pclmul,sse4.1")
#define CRC32_AVX512_TARGET VERLIX_TARGET_X86("avx512f,avx2,vpclmulqdq,pclmul,sse4.1")

using namespace crc32_x86;

namespace {

constexpr size_t PREFETCH_DISTANCE = 4096;

CRC32_AVX2_TARGET inline __m256i multipliers256(uint64_t high, uint64_t low) {
  return _mm256_broadcastsi128_si256(multipliers(high, low));
}

CRC32_AVX2_TARGET inline __m256i load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

CRC32_AVX2_TARGET inline __m256i fold_into256(__m256i lane, __m256i by, __m256i next) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_clmulepi64_epi128(lane, by, 0x00), _mm256_clmulepi64_epi128(lane, by, 0x11)), next);
}

// The register after the 32 bytes of `lane` and then the `size` bytes at p:
// 32 and 16 bytes at a time, the partial block, the reduction.
CRC32_AVX2_TARGET inline uint32_t finish256(__m256i lane, const uint8_t* p, size_t size) {
  const __m256i by256 = multipliers256(CRC32_FOLD_256_HIGH, CRC32_FOLD_256_LOW);
  for (; size >= 32; p += 32, size -= 32) lane = fold_into256(lane, by256, load256(p));
  const __m128i by128 = multipliers(CRC32_FOLD_128_HIGH, CRC32_FOLD_128_LOW);
  __m128i x = fold_into(_mm256_castsi256_si128(lane), by128, _mm256_extracti128_si256(lane, 1));
  if (size >= 16) {
    x = fold_into(x, by128, load(p));
    p += 16;
    size -= 16;
  }
  if (size > 0) x = fold_partial(x, p, size);
  return reduce(x);
}

CRC32_AVX512_TARGET inline __m512i multipliers512(uint64_t high, uint64_t low) {
  const auto h = static_cast<long long>(high), l = static_cast<long long>(low);
  return _mm512_set_epi64(l, h, l, h, l, h, l, h);
}

CRC32_AVX512_TARGET inline __m512i load512(const uint8_t* p) { return _mm512_loadu_si512(p); }

CRC32_AVX512_TARGET inline __m512i fold_into512(__m512i lane, __m512i by, __m512i next) {
  // 0x96: the XOR of all three operands.
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lane, by, 0x00), _mm512_clmulepi64_epi128(lane, by, 0x11),
                                   next, 0x96);
}

// `lane` folded forward over `blocks` (1 to 6) more 64-byte blocks, and XORed into `sum`.
CRC32_AVX512_TARGET inline __m512i fold_over_wide_blocks(__m512i sum, __m512i lane, size_t blocks) {
  // Masked, as GCC 12's plain broadcast draws the false warning the extracts below do.
  const __m512i by =
      _mm512_maskz_broadcast_i32x4(0xFFFF, load(reinterpret_cast<const uint8_t*>(CRC32_FOLD_BY_WIDE_BLOCKS[blocks])));
  return fold_into512(lane, by, sum);
}

}  // namespace

CRC32_AVX2_TARGET uint32_t crc32_vpclmul_avx2(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size < FOLD_MIN_SIZE) return crc32_slice_by_16(crc, p, size);
  if (size < 256) return update_short(crc, p, size);

  const __m256i by2048 = multipliers256(CRC32_FOLD_2048_HIGH, CRC32_FOLD_2048_LOW);
  __m256i v[8];
  for (int i = 0; i < 8; ++i) v[i] = load256(p + 32 * i);
  v[0] = _mm256_xor_si256(v[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
  for (p += 256, size -= 256; size >= 256; p += 256, size -= 256) {
    for (int line = 0; line < 4; ++line)
      _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE + 64 * line), _MM_HINT_T0);
    for (int i = 0; i < 8; ++i) v[i] = fold_into256(v[i], by2048, load256(p + 32 * i));
  }
  // Lanes into one another, halving the distance each time; four lanes take
  // what is left of 128 bytes at a time.
  const __m256i by1024 = multipliers256(CRC32_FOLD_1024_HIGH, CRC32_FOLD_1024_LOW);
  for (int i = 0; i < 4; ++i) v[i] = fold_into256(v[i], by1024, v[i + 4]);
  for (; size >= 128; p += 128, size -= 128)
    for (int i = 0; i < 4; ++i) v[i] = fold_into256(v[i], by1024, load256(p + 32 * i));
  const __m256i by512 = multipliers256(CRC32_FOLD_512_HIGH, CRC32_FOLD_512_LOW);
  for (int i = 0; i < 2; ++i) v[i] = fold_into256(v[i], by512, v[i + 2]);
  return finish256(fold_into256(v[0], multipliers256(CRC32_FOLD_256_HIGH, CRC32_FOLD_256_LOW), v[1]), p, size);
}

bool crc32_vpclmul_avx2_usable() {
  // Besides the CPUID bits, GCC's runtime reports AVX2 and VPCLMULQDQ only where
  // XCR0 says the OS saves the YMM registers.
  return pclmul_usable() && VERLIX_CPU_SUPPORTS("avx2") && VERLIX_CPU_SUPPORTS("vpclmulqdq");
}

CRC32_AVX512_TARGET uint32_t crc32_vpclmul_avx512(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size < FOLD_MIN_SIZE) return crc32_slice_by_16(crc, p, size);
  if (size < 256) return update_short(crc, p, size);

  // Four lanes fold 256 bytes a step; from 1024 bytes on, eight lanes first
  // fold 512 a step, then into the four.
  const __m512i by2048 = multipliers512(CRC32_FOLD_2048_HIGH, CRC32_FOLD_2048_LOW);
  __m512i v0 = _mm512_xor_si512(load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i v1 = load512(p + 64), v2 = load512(p + 128), v3 = load512(p + 192);
  if (size >= 1024) {
    const __m512i by4096 = multipliers512(CRC32_FOLD_4096_HIGH, CRC32_FOLD_4096_LOW);
    __m512i v4 = load512(p + 256), v5 = load512(p + 320), v6 = load512(p + 384), v7 = load512(p + 448);
    for (p += 512, size -= 512; size >= 512; p += 512, size -= 512) {
      for (int line = 0; line < 8; ++line)
        _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE + 64 * line), _MM_HINT_T0);
      v0 = fold_into512(v0, by4096, load512(p));
      v1 = fold_into512(v1, by4096, load512(p + 64));
      v2 = fold_into512(v2, by4096, load512(p + 128));
      v3 = fold_into512(v3, by4096, load512(p + 192));
      v4 = fold_into512(v4, by4096, load512(p + 256));
      v5 = fold_into512(v5, by4096, load512(p + 320));
      v6 = fold_into512(v6, by4096, load512(p + 384));
      v7 = fold_into512(v7, by4096, load512(p + 448));
    }
    v0 = fold_into512(v0, by2048, v4);
    v1 = fold_into512(v1, by2048, v5);
    v2 = fold_into512(v2, by2048, v6);
    v3 = fold_into512(v3, by2048, v7);
  } else {
    p += 256;
    size -= 256;
  }
  for (; size >= 256; p += 256, size -= 256) {
    v0 = fold_into512(v0, by2048, load512(p));
    v1 = fold_into512(v1, by2048, load512(p + 64));
    v2 = fold_into512(v2, by2048, load512(p + 128));
    v3 = fold_into512(v3, by2048, load512(p + 192));
  }
  // The lanes and the whole 64-byte blocks after them, each folded straight
  // onto the last of them, all at once.
  const size_t blocks = size / 64;
  __m512i sum = fold_over_wide_blocks(
      fold_over_wide_blocks(fold_over_wide_blocks(_mm512_setzero_si512(), v0, blocks + 3), v1, blocks + 2), v2,
      blocks + 1);
  __m512i last = v3;
  for (size_t left = blocks; left > 0; --left, p += 64) {
    sum = fold_over_wide_blocks(sum, last, left);
    last = load512(p);
  }
  v0 = _mm512_xor_si512(sum, last);
  size %= 64;
  // The masked extracts: GCC 12's plain ones and casts read an undefined
  // operand and draw a false uninitialised warning.
  const __m256i first = _mm512_maskz_extracti64x4_epi64(0xFF, v0, 0),
                second = _mm512_maskz_extracti64x4_epi64(0xFF, v0, 1);
  return finish256(fold_into256(first, multipliers256(CRC32_FOLD_256_HIGH, CRC32_FOLD_256_LOW), second), p, size);
}

bool crc32_vpclmul_avx512_usable() {
  // GCC's runtime reports AVX-512F only where XCR0 says the OS saves the opmask
  // and ZMM registers.
  return crc32_vpclmul_avx2_usable() && VERLIX_CPU_SUPPORTS("avx512f");
}

#endif
