// The fast CRC-32 update over a block of bytes; the same results as feeding
// the bytes one by one through CrcTable::update.
#pragma once

#include <cstddef>
#include <cstdint>

/// A block update of a CRC register, over `size` bytes at `data`, which need
/// not be aligned: the type of crc32_update and of every kernel.
using Crc32Function = uint32_t (*)(uint32_t crc, const void* data, size_t size);

/// Advances a CRC register (preset 0xFFFFFFFF, not yet complemented) over `size` bytes.
uint32_t crc32_update(uint32_t crc, const void* data, size_t size);
