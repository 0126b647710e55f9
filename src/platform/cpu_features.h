// Processor features that only the operating system can report, for the
// CRC-32 dispatch. No system header here.
#pragma once

/// Whether this processor runs the ARMv8 CRC32 instructions: as the system
/// reports it on Linux, elsewhere as the build's target says. False on
/// processors of other families.
bool cpu_has_arm_crc32();
