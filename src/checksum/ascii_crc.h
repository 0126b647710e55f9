// The CRC-32 of a text-mode view with every LF counted as the two bytes CR LF,
// so that LF and CR LF copies of a text give the same checksum.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checksum/crc32.h"

/// Advances a CRC register over `size` bytes of a file as ASCII mode counts
/// them, the file's bytes being given as they are, in pieces of any size: every
/// LF that does not follow a CR is fed as CR LF and every other byte once. That
/// is the text-mode view with each LF counted as CR LF, since the view reads a
/// CR LF pair as the LF that counts as CR LF again. `after_cr` carries whether
/// the previous piece ended in CR (false before the first). The caller stops the
/// bytes at the first Ctrl-Z.
uint32_t crc32_update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr,
                           Crc32Function kernel = crc32_update);

/// As above, adding to `counted` the count of bytes as ASCII mode counts them
/// (the file's bytes and a CR for each lone LF), which joining the CRCs of
/// pieces of a text needs.
uint32_t crc32_update_text(uint32_t crc, const uint8_t* bytes, size_t size, bool& after_cr, uint64_t& counted);
