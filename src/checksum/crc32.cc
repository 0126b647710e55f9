// The CRC-32 dispatch point: crc32_update runs the fastest kernel this
// processor supports, picked on the first call.
//
// The method, from slow to fast. Bit by bit, the register is shifted right
// once per message bit and XORed with the reflected polynomial 0xEDB88320
// whenever a 1 falls out. A 256-entry table does the eight steps of a byte in
// one lookup (CrcTable, kept as the reference). Slicing-by-16 looks up sixteen
// bytes at once in sixteen tables, entry [k][b] being the effect of byte b
// followed by k zero bytes, so the lookups no longer wait on each other
// (crc32_slice.cc). Folding treats the message as a polynomial M over GF(2):
// the CRC is M * x^32 mod P, and a 128-bit block A followed by D bits of
// message has the same remainder as A * x^D, which is its two 64-bit halves
// times the 32-bit constants x^(D+64) mod P and x^D mod P: two carry-less
// multiplications give a 96-bit value that is XORed into the block D bits
// further on. Eight lanes are folded over 1024 bits at a time until the data
// ends, then into one another; a last partial block is shuffled into place and
// folded once more, and three more multiplications take the final block to 32
// bits by Barrett's reduction: fold it to 96 bits, multiply their top by
// floor(x^95 / P) for the quotient, and the quotient by P for what to XOR away
// (crc32_x86.cc, crc32_x86_fold.h). VPCLMULQDQ does the same on each 128-bit
// part of a 256-bit or 512-bit register, so eight such lanes fold 256 or 512
// bytes a step, and with AVX-512 four lanes fold inputs of 256 to 1023 bytes
// (crc32_x86_vpclmul.cc). Inputs under 256 bytes fold four 128-bit lanes.
// Where the data is short the folds' latency outweighs it, so at the end the
// lanes and the whole blocks after them are each folded straight onto the
// last, all at once; under 48 bytes the independent lookups of the portable
// kernel, its last 1 to 15 bytes in one step too, are faster still.
// The constants are computed by scripts/gen_crc32_constants.py into
// crc32_constants.h.
#include "checksum/crc32.h"

#include <atomic>
#include <iterator>

#include "checksum/crc32_kernels.h"
#include "platform/compiler.h"

namespace {

bool always_usable() { return true; }

uint32_t resolve_and_update(uint32_t crc, const void* data, size_t size);

// One per process: the processor is. Constant-initialised, so it is valid even
// for a caller that runs during static initialisation; atomic, since threads
// may race to make the first call (they store the same kernel).
std::atomic<Crc32Function> g_crc32_kernel{resolve_and_update};

uint32_t resolve_and_update(uint32_t crc, const void* data, size_t size) {
  size_t chosen = 0;
  while (!CRC32_KERNELS[chosen].usable()) ++chosen;
  g_crc32_kernel.store(CRC32_KERNELS[chosen].update, std::memory_order_relaxed);
  return CRC32_KERNELS[chosen].update(crc, data, size);
}

}  // namespace

const Crc32Kernel CRC32_KERNELS[] = {
#if defined(VERLIX_X86)
    {"vpclmul-avx512", crc32_vpclmul_avx512, crc32_vpclmul_avx512_usable},
    {"vpclmul-avx2", crc32_vpclmul_avx2, crc32_vpclmul_avx2_usable},
    {"pclmul", crc32_pclmul, crc32_pclmul_usable},
#endif
#if defined(VERLIX_ARM64)
    {"armv8-crc", crc32_armv8, crc32_armv8_usable},
#endif
    {"slice-by-16", crc32_slice_by_16, always_usable},
};
const size_t CRC32_KERNEL_COUNT = std::size(CRC32_KERNELS);

uint32_t crc32_update(uint32_t crc, const void* data, size_t size) {
  return g_crc32_kernel.load(std::memory_order_relaxed)(crc, data, size);
}
