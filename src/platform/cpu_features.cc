// The operating-system queries behind cpu_features.h. They sit apart from the
// platform backends because they read no file and hold no state, so the
// in-memory test platform needs no copy of them.
#include "platform/cpu_features.h"

#if defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#endif

bool cpu_has_arm_crc32() {
#if defined(__aarch64__) && defined(__linux__)
  // The kernel lists the instructions in the auxiliary vector; reading the ID
  // registers directly traps on some kernels.
  return (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
#elif defined(__ARM_FEATURE_CRC32)
  return true;
#else
  return false;
#endif
}
