// The CRC-32 of a text-mode view with every LF counted as the two bytes CR LF,
// so that LF and CR LF copies of a text give the same checksum.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checksum/crc32.h"
#include "checksum/text_mode_reader.h"

/// A block update of a CRC register, as crc32_update.
using CrcKernel = uint32_t (*)(uint32_t crc, const void* data, size_t size);

/// Advances a CRC register over `size` view bytes with every LF fed as CR LF
/// and every other byte once, through `kernel`.
uint32_t crc32_update_crlf(uint32_t crc, const uint8_t* view, size_t size, CrcKernel kernel = crc32_update);

/// Advances `crc` over all that `reader` delivers, as crc32_update_crlf.
/// Returns false, leaving `crc` at the bytes delivered, when a read request failed.
bool crc32_text_view(TextModeReader& reader, uint32_t& crc, CrcKernel kernel = crc32_update);
