// Joining CRC-32s: the CRC of A followed by B from the CRCs of A and of B and
// B's length, so that pieces of a file can be checksummed apart.
#pragma once

#include <cstdint>

/// The CRC-32 of A followed by B, from `crc_a` and `crc_b` as finished values
/// (preset 0xFFFFFFFF and complemented, as checksums are printed) and the length
/// of B in bytes. Either piece may be empty: the CRC of no bytes is 0.
uint32_t crc32_combine(uint32_t crc_a, uint32_t crc_b, uint64_t length_b);

/// The CRC register `reg` (as it is held while bytes are fed, not finished)
/// after `count` zero bytes more, in O(log count): the CRC of a hole.
uint32_t crc32_feed_zeros(uint32_t reg, uint64_t count);

/// a * b modulo the CRC polynomial, both and the result as registers are held
/// (bit i the coefficient of x^(31-i)); by a carry-less multiply instruction
/// where the processor has one, which crc32_combine then uses.
uint32_t crc32_multiply_portable(uint32_t a, uint32_t b);
uint32_t crc32_multiply_clmul(uint32_t a, uint32_t b);
bool crc32_multiply_clmul_usable();
