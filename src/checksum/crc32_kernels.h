// Every CRC-32 kernel compiled into this build, so the dispatch point can pick
// one and the tests can run each of them against the reference table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checksum/crc32.h"
#include "checksum/crc32_constants.h"

struct Crc32Kernel {
  const char* name;
  Crc32Function update;
  /// Whether this processor can run the kernel.
  bool (*usable)();
};

/// The compiled kernels, fastest first; the last is the portable one, always usable.
extern const Crc32Kernel CRC32_KERNELS[];
extern const size_t CRC32_KERNEL_COUNT;

/// Portable slicing-by-16: any processor, any length; the others use it for
/// short inputs and tails.
uint32_t crc32_slice_by_16(uint32_t crc, const void* data, size_t size);

/// The register after the four bytes of `word` (the first in its low byte) and
/// then `zeros_after` zero bytes, from a zero register: four independent lookups.
inline uint32_t crc32_slice_word(uint32_t word, int zeros_after) {
  const auto& t = CRC32_SLICE_TABLES;
  return t[zeros_after + 3][word & 0xFF] ^ t[zeros_after + 2][(word >> 8) & 0xFF] ^
         t[zeros_after + 1][(word >> 16) & 0xFF] ^ t[zeros_after][word >> 24];
}

/// Carry-less folding of eight 128-bit lanes (PCLMULQDQ).
uint32_t crc32_pclmul(uint32_t crc, const void* data, size_t size);
bool crc32_pclmul_usable();

/// Eight 256-bit lanes (VPCLMULQDQ with AVX2).
uint32_t crc32_vpclmul_avx2(uint32_t crc, const void* data, size_t size);
bool crc32_vpclmul_avx2_usable();

/// Eight 512-bit lanes (VPCLMULQDQ with AVX-512).
uint32_t crc32_vpclmul_avx512(uint32_t crc, const void* data, size_t size);
bool crc32_vpclmul_avx512_usable();

uint32_t crc32_armv8(uint32_t crc, const void* data, size_t size);
bool crc32_armv8_usable();
