// The figures of a file's line, a CRC in hexadecimal and a size in decimal,
// written without printf: on a listing of tiny files, printf's reading of its
// formats took a sixth of the time spent outside the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Digits held by value, so that writing them allocates nothing.
struct Digits {
  char characters[20];
  size_t size = 0;

  operator std::string_view() const { return {characters, size}; }
};

enum class HexCase { lower, upper };

/// `crc` as eight hexadecimal digits, with leading zeros ("%08x", "%08X").
Digits crc_digits(uint32_t crc, HexCase letters);

/// `value` in decimal ("%llu").
Digits decimal_digits(uint64_t value);
