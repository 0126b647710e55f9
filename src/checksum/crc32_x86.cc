// The 128-bit x86 CRC-32 kernel: carry-less multiplication (PCLMULQDQ) folds
// eight 128-bit lanes at a time; compiled for any x86 build, chosen only where CPUID has it.
#include "platform/compiler.h"

#if defined(VERLIX_X86)

#include "checksum/crc32_kernels.h"
#include "checksum/crc32_x86_fold.h"

using namespace crc32_x86;

namespace {

constexpr size_t PREFETCH_DISTANCE = 4096;

}  // namespace

CRC32_PCLMUL_TARGET uint32_t crc32_pclmul(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size < FOLD_MIN_SIZE) return crc32_slice_by_16(crc, p, size);
  if (size < 256) return update_short(crc, p, size);

  const __m128i by1024 = multipliers(CRC32_FOLD_1024_HIGH, CRC32_FOLD_1024_LOW);
  __m128i v[8];
  for (int i = 0; i < 8; ++i) v[i] = load(p + 16 * i);
  v[0] = _mm_xor_si128(v[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
  for (p += 128, size -= 128; size >= 128; p += 128, size -= 128) {
    _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(p + PREFETCH_DISTANCE + 64), _MM_HINT_T0);
    for (int i = 0; i < 8; ++i) v[i] = fold_into(v[i], by1024, load(p + 16 * i));
  }
  // Lanes into one another, halving the distance each time.
  const __m128i by512 = multipliers(CRC32_FOLD_512_HIGH, CRC32_FOLD_512_LOW);
  const __m128i by256 = multipliers(CRC32_FOLD_256_HIGH, CRC32_FOLD_256_LOW);
  const __m128i by128 = multipliers(CRC32_FOLD_128_HIGH, CRC32_FOLD_128_LOW);
  for (int i = 0; i < 4; ++i) v[i] = fold_into(v[i], by512, v[i + 4]);
  for (int i = 0; i < 2; ++i) v[i] = fold_into(v[i], by256, v[i + 2]);
  __m128i x = fold_into(v[0], by128, v[1]);
  for (; size >= 16; p += 16, size -= 16) x = fold_into(x, by128, load(p));
  if (size > 0) x = fold_partial(x, p, size);
  return reduce(x);
}

bool crc32_pclmul_usable() { return pclmul_usable(); }

#endif
