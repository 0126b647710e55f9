// Case folding that changes only the 26 ASCII letters; bytes 0x80 to 0xFF and
// every other byte stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
