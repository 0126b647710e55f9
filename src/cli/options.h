// The option letters of the command line, as bits of one byte. Each group of
// arguments carries its own value to the walk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using OptionFlags = uint8_t;

constexpr OptionFlags OPT_LOWERCASE = 0x01;    // l
constexpr OptionFlags OPT_NO_RECURSE = 0x02;   // r
constexpr OptionFlags OPT_DIR_PATTERN = 0x04;  // d
constexpr OptionFlags OPT_SORT = 0x10;         // s
constexpr OptionFlags OPT_ASCII = 0x20;        // a

/// The bits of the letters of `argument` (an option argument: '-' and
/// letters) that `allowed` holds; every other character goes to `refused`, in order.
inline OptionFlags read_option_letters(std::string_view argument, std::string_view allowed, std::string& refused) {
  OptionFlags options = 0;
  for (char letter : argument.substr(1)) {
    if (allowed.find(letter) == std::string_view::npos) {
      refused += letter;
      continue;
    }
    switch (letter) {
      case 'a': options |= OPT_ASCII; break;
      case 'd': options |= OPT_DIR_PATTERN; break;
      case 'l': options |= OPT_LOWERCASE; break;
      case 'r': options |= OPT_NO_RECURSE; break;
      case 's': options |= OPT_SORT; break;
    }
  }
  return options;
}
