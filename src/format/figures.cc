/*
 * Writes CRCs and sizes as digits into a buffer returned by value.
 */
#include "format/figures.h"

#include <charconv>

Digits crc_digits(uint32_t crc, HexCase letters) {
  const char* hex = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
  Digits digits;
  digits.size = 8;
  // The lowest four bits go last; 0x1A fills all eight places as 0000001a.
  for (size_t i = digits.size; i-- > 0; crc >>= 4) digits.characters[i] = hex[crc & 0xF];
  return digits;
}

Digits decimal_digits(uint64_t value) {
  Digits digits;
  // Twenty characters hold the largest 64-bit value, so to_chars has room.
  const char* end = std::to_chars(digits.characters, digits.characters + sizeof digits.characters, value).ptr;
  digits.size = static_cast<size_t>(end - digits.characters);
  return digits;
}
