// Case folding that changes only the 26 ASCII letters; bytes 0x80 to 0xFF and
// every other byte stay as they are, whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// ascii_lower() of each of the eight bytes in `bytes` at once.
constexpr uint64_t ascii_lower_bytes(uint64_t bytes) {
  constexpr uint64_t ONES = 0x0101010101010101u;
  const uint64_t low_seven = bytes & (0x7f * ONES);
  // Each byte's high bit: set in `from_a` where its low seven bits are 'A' or
  // above, in `past_z` where they are above 'Z'; no sum carries into the next byte.
  const uint64_t from_a = low_seven + (0x80 - 'A') * ONES;
  const uint64_t past_z = low_seven + (0x7f - 'Z') * ONES;
  const uint64_t upper = (from_a ^ past_z) & ~bytes & (0x80 * ONES);
  return bytes | (upper >> 2);
}

inline void ascii_lowercase(std::string& text) {
  for (char& c : text) c = ascii_lower(c);
}

inline std::string ascii_lowercased(std::string_view text) {
  std::string lowered(text);
  ascii_lowercase(lowered);
  return lowered;
}

inline bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}
