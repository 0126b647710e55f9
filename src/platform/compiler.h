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

#if defined(VERLIX_X86)
/// Whether the processor running the program has PCLMULQDQ.
inline bool cpu_has_pclmul() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul");
}
#endif

#elif defined(_MSC_VER)

#include <intrin.h>

// Every intrinsic compiles for any x86-64 target; the CPU check guards the call.
#define VERLIX_TARGET_X86(features)
#define VERLIX_TARGET_ARM_CRC
#if defined(VERLIX_X86)
#define VERLIX_PREFETCH(address) _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0)

inline bool cpu_has_pclmul() {
  int registers[4];
  __cpuid(registers, 1);
  return (registers[2] & (1 << 1)) != 0;  // ECX bit 1
}
#else
#define VERLIX_PREFETCH(address) __prefetch(address)
#endif

#else
#error "compiler.h knows GCC, Clang and MSVC; add this compiler's spellings here"
#endif
