// The ASCII-mode checksum straight from a file's bytes: lone LFs expanded to
// CR LF into a small staging buffer sixteen bytes at a time, handed to the CRC
// kernel in large pieces. On x86 with SSSE3 a byte shuffle per eight bytes
// inserts the CRs with no branch; elsewhere the bytes between two CRs are copied.
#include "checksum/ascii_crc.h"

#include <array>
#include <bit>
#include <cstring>

#include "checksum/byte_scan.h"
#include "platform/compiler.h"

#if defined(VERLIX_X86)
#include <immintrin.h>
#endif

namespace {

constexpr size_t ASCII_STAGE_VIEW_BYTES = 8192;  // expands to at most twice as many
// The shuffling expansion stores 16 bytes where it may keep only 8.
constexpr size_t ASCII_STAGE_SLACK = 16;

using ExpandFunction = size_t (*)(const uint8_t* bytes, size_t size, bool& after_cr, uint8_t* out);

// Bit k is set for each LF at[k] that does not follow a CR; `after_cr` carries
// whether the byte before at[0] is a CR, and is left saying whether at[15] is.
uint32_t lone_lf_mask16(const uint8_t* at, bool& after_cr) {
  uint32_t cr = match_mask16(at, 0x0D);
  uint32_t follows_cr = (cr << 1) | (after_cr ? 1u : 0u);
  after_cr = (cr >> 15) & 1;
  return match_mask16(at, 0x0A) & ~follows_cr;
}

constexpr size_t LONE_LF_STEP = 64;

// lone_lf_mask16 over 64 bytes, with `follows_cr` 1 or 0 in place of the flag:
// one dependency from step to step where there were four.
uint64_t lone_lf_mask64(const uint8_t* at, uint64_t& follows_cr) {
  uint64_t lfs = 0, crs = 0;
  for (size_t k = 0; k < LONE_LF_STEP; k += SCAN_WIDTH) {
    lfs |= static_cast<uint64_t>(match_mask16(at + k, 0x0A)) << k;
    crs |= static_cast<uint64_t>(match_mask16(at + k, 0x0D)) << k;
  }
  const uint64_t lone = lfs & ~(crs << 1 | follows_cr);
  follows_cr = crs >> 63;
  return lone;
}

// Writes `size` file bytes to `out` with a CR put before every LF that does not
// follow one; the count written, at most 2 * size. The bytes between two such
// LFs go in one copy.
size_t expand_lone_line_ends(const uint8_t* bytes, size_t size, bool& after_cr, uint8_t* out) {
  size_t o = 0, copied = 0;
  const auto put_cr_before = [&](size_t lf) {
    memcpy(out + o, bytes + copied, lf - copied);
    o += lf - copied;
    out[o++] = 0x0D;
    copied = lf;
  };
  size_t i = 0;
  for (; i + SCAN_WIDTH <= size; i += SCAN_WIDTH)
    for (uint32_t lone = lone_lf_mask16(bytes + i, after_cr); lone != 0; lone &= lone - 1)
      put_cr_before(i + static_cast<size_t>(std::countr_zero(lone)));
  for (; i < size; ++i) {
    if (bytes[i] == 0x0A && !after_cr) put_cr_before(i);
    after_cr = bytes[i] == 0x0D;
  }
  memcpy(out + o, bytes + copied, size - copied);
  return o + size - copied;
}

#if defined(VERLIX_X86)

// Entry m: the shuffle that puts a CR (index 8) before each of the eight bytes
// whose bit is set in m, the others in order after it.
constexpr auto CR_INSERTING_SHUFFLES = [] {
  std::array<std::array<uint8_t, 16>, 256> shuffles{};
  for (size_t mask = 0; mask < 256; ++mask) {
    size_t o = 0;
    for (size_t i = 0; i < 8; ++i) {
      if (mask >> i & 1) shuffles[mask][o++] = 8;
      shuffles[mask][o++] = static_cast<uint8_t>(i);
    }
  }
  return shuffles;
}();

// Entry m: how many bytes the shuffle of entry m writes that count.
constexpr auto CR_INSERTED_LENGTHS = [] {
  std::array<uint8_t, 256> lengths{};
  for (size_t mask = 0; mask < 256; ++mask) lengths[mask] = static_cast<uint8_t>(8 + std::popcount(mask));
  return lengths;
}();

// expand_lone_line_ends with a shuffle per eight bytes in place of the copies.
VERLIX_TARGET_X86("ssse3")
size_t expand_lone_line_ends_ssse3(const uint8_t* bytes, size_t size, bool& after_cr, uint8_t* out) {
  const __m128i cr = _mm_set1_epi8(0x0D);
  uint8_t* o = out;
  size_t i = 0;
  // In a local: the stores through `out` could alias the caller's flag, which
  // would put a store and a load on the path from each step to the next.
  uint64_t follows_cr = after_cr;
  for (; i + LONE_LF_STEP <= size; i += LONE_LF_STEP) {
    const uint64_t lone = lone_lf_mask64(bytes + i, follows_cr);
    for (int k = 0; k < 8; ++k) {
      // The eight bytes with CRs after them, for the shuffle to take them from.
      const __m128i eight =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i + 8 * k)), cr);
      const size_t mask = lone >> (8 * k) & 0xFF;
      const auto* shuffle = reinterpret_cast<const __m128i*>(CR_INSERTING_SHUFFLES[mask].data());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(eight, _mm_loadu_si128(shuffle)));
      o += CR_INSERTED_LENGTHS[mask];
    }
  }
  after_cr = follows_cr != 0;
  return static_cast<size_t>(o - out) + expand_lone_line_ends(bytes + i, size - i, after_cr, o);
}

ExpandFunction chosen_expand() {
  return VERLIX_CPU_SUPPORTS("ssse3") ? expand_lone_line_ends_ssse3 : expand_lone_line_ends;
}

#else

ExpandFunction chosen_expand() { return expand_lone_line_ends; }

#endif

// True when `size` file bytes hold no LF that does not follow a CR, so that
// they count as they are: text with CR LF line ends.
bool has_no_lone_lf(const uint8_t* bytes, size_t size, bool after_cr) {
  size_t i = 0;
  uint64_t follows_cr = after_cr;
  for (; i + LONE_LF_STEP <= size; i += LONE_LF_STEP)
    if (lone_lf_mask64(bytes + i, follows_cr) != 0) return false;
  after_cr = follows_cr != 0;
  for (; i + SCAN_WIDTH <= size; i += SCAN_WIDTH)
    if (lone_lf_mask16(bytes + i, after_cr) != 0) return false;
  for (; i < size; ++i) {
    if (bytes[i] == 0x0A && !after_cr) return false;
    after_cr = bytes[i] == 0x0D;
  }
  return true;
}

}  // namespace

namespace {

uint32_t update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr, Crc32Function kernel,
                     uint64_t& counted) {
  // Picked once; a function-local static, so threads may race to the first call.
  static const ExpandFunction expand = chosen_expand();
  alignas(64) uint8_t stage[2 * ASCII_STAGE_VIEW_BYTES + ASCII_STAGE_SLACK];
  while (size > 0) {
    size_t piece = size < ASCII_STAGE_VIEW_BYTES ? size : ASCII_STAGE_VIEW_BYTES;
    if (has_no_lone_lf(bytes, piece, after_cr)) {
      crc = kernel(crc, bytes, piece);
      after_cr = bytes[piece - 1] == 0x0D;
      counted += piece;
    } else {
      const size_t expanded = expand(bytes, piece, after_cr, stage);
      crc = kernel(crc, stage, expanded);
      counted += expanded;
    }
    bytes += piece;
    size -= piece;
  }
  return crc;
}

}  // namespace

uint32_t crc32_update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr, Crc32Function kernel) {
  uint64_t counted = 0;
  return update_text(crc, bytes, size, after_cr, kernel, counted);
}

uint32_t crc32_update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr, uint64_t& counted) {
  return update_text(crc, bytes, size, after_cr, crc32_update, counted);
}
