// What is spelled differently by each compiler: format checking, the
// processor family, per-function instruction sets, the processor-feature query
// and prefetch. GCC and Clang share one spelling; a port to another compiler
// (MSVC) changes this file only.
#pragma once

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define VERLIX_X86 1
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
#define VERLIX_ARM64 1
#endif

#if defined(__GNUC__)  // GCC, and Clang, which defines it too

/// Checks a printf-like call's arguments against the format at `format_index`.
/// MinGW's printf family is the C99 one that libstdc++ selects there, not the
/// Windows runtime's, whose rules GCC would check against by default.
#if defined(__MINGW32__)
#define VERLIX_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(gnu_printf, format_index, first_argument)))
#else
#define VERLIX_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#endif

/// Compiles one function for carry-less multiplication (PCLMULQDQ), whatever
/// the target of the build; call it only where cpu_has_pclmul().
#define VERLIX_TARGET_PCLMUL __attribute__((target("pclmul")))
/// Compiles one function for the ARMv8 CRC-32 instructions.
#if defined(__clang__)
#define VERLIX_TARGET_ARM_CRC __attribute__((target("crc")))
#else
#define VERLIX_TARGET_ARM_CRC __attribute__((target("+crc")))
#endif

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

#define VERLIX_PRINTF_FORMAT(format_index, first_argument)
// Every intrinsic compiles for any x86-64 target; the CPU check guards the call.
#define VERLIX_TARGET_PCLMUL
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
