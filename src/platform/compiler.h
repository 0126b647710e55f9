// What is spelled differently by each compiler: the processor family and its
// SSE2, per-function instruction sets, the processor-feature query and
// prefetch. GCC and Clang share one spelling; a port to another compiler
// (MSVC) changes this file only.
#pragma once

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define VERLIX_X86 1
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
#define VERLIX_ARM64 1
#endif
/// The build's target has SSE2 (every x86-64 has).
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VERLIX_SSE2 1
#endif

#if defined(__GNUC__)  // GCC, and Clang, which defines it too

/// Compiles one function for the x86 instruction sets named in `features`
/// ("pclmul"), whatever the build's target; call it only where the processor
/// has them.
#define VERLIX_TARGET_X86(features) __attribute__((target(features)))
/// Compiles one function for the ARMv8 CRC-32 instructions.
#define VERLIX_TARGET_ARM_CRC __attribute__((target("+crc")))

/// Asks for the cache line at `address` to be loaded; never faults.
#define VERLIX_PREFETCH(address) __builtin_prefetch(address)

/// Whether the processor running the program has the x86 instruction set
/// `feature` ("pclmul", "avx2", ...) and the system saves the registers it uses.
#define VERLIX_CPU_SUPPORTS(feature) (__builtin_cpu_init(), __builtin_cpu_supports(feature))

#elif defined(_MSC_VER)

#include <intrin.h>

// Every intrinsic compiles for any x86-64 target; the CPU check guards the call.
#define VERLIX_TARGET_X86(features)
#define VERLIX_TARGET_ARM_CRC
#if defined(VERLIX_X86)
#include <immintrin.h>

#include <cstring>

#define VERLIX_PREFETCH(address) _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0)

// The CPUID bits of the instruction sets the kernels use; the wide ones only
// where XGETBV says the system saves their registers.
inline bool verlix_cpu_supports(const char* feature) {
  int leaf1[4], leaf7[4];
  __cpuid(leaf1, 1);
  __cpuidex(leaf7, 7, 0);
  const bool os_saves_ymm = (leaf1[2] & (1 << 27)) != 0 && (_xgetbv(0) & 0x6) == 0x6;
  const bool os_saves_zmm = os_saves_ymm && (_xgetbv(0) & 0xE6) == 0xE6;
  if (std::strcmp(feature, "pclmul") == 0) return (leaf1[2] & (1 << 1)) != 0;
  if (std::strcmp(feature, "ssse3") == 0) return (leaf1[2] & (1 << 9)) != 0;
  if (std::strcmp(feature, "sse4.1") == 0) return (leaf1[2] & (1 << 19)) != 0;
  if (std::strcmp(feature, "avx2") == 0) return os_saves_ymm && (leaf7[1] & (1 << 5)) != 0;
  if (std::strcmp(feature, "vpclmulqdq") == 0) return os_saves_ymm && (leaf7[2] & (1 << 10)) != 0;
  if (std::strcmp(feature, "avx512f") == 0) return os_saves_zmm && (leaf7[1] & (1 << 16)) != 0;
  return false;
}
#define VERLIX_CPU_SUPPORTS(feature) verlix_cpu_supports(feature)
#else
#define VERLIX_PREFETCH(address) __prefetch(address)
#endif

#else
#error "compiler.h knows GCC, Clang and MSVC; add this compiler's spellings here"
#endif
