// Every CRC-32 kernel compiled into this build, so the dispatch point can pick
// one and the tests can run each of them against the reference table.
#pragma once

#include <cstddef>
#include <cstdint>

/// Advances a CRC register (preset 0xFFFFFFFF, not complemented) over `size`
/// bytes at `data`, which need not be aligned.
using Crc32Function = uint32_t (*)(uint32_t crc, const void* data, size_t size);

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

uint32_t crc32_pclmul(uint32_t crc, const void* data, size_t size);
bool crc32_pclmul_usable();

uint32_t crc32_armv8(uint32_t crc, const void* data, size_t size);
bool crc32_armv8_usable();
