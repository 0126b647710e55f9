// The ARMv8 CRC-32 kernel: the CRC32X instruction takes eight bytes a step.
// Compiled for any aarch64 build; chosen where the processor has the CRC extension.
#include "platform/compiler.h"

#if defined(VERLIX_ARM64)

#include <arm_acle.h>

#include <cstring>

#include "checksum/crc32_kernels.h"
#include "platform/cpu_features.h"

#define CRC32_ARMV8_TARGET VERLIX_TARGET_ARM_CRC

CRC32_ARMV8_TARGET uint32_t crc32_armv8(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    crc = __crc32d(crc, word);
    p += 8;
    size -= 8;
  }
  while (size-- > 0) crc = __crc32b(crc, *p++);
  return crc;
}

bool crc32_armv8_usable() { return cpu_has_arm_crc32(); }

#endif
