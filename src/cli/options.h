// The option letters of the command line, as bits of one byte. Each group of
// arguments carries its own value to the walk.
#pragma once

#include <cstdint>

using OptionFlags = uint8_t;

constexpr OptionFlags OPT_LOWERCASE = 0x01;    // l
constexpr OptionFlags OPT_NO_RECURSE = 0x02;   // r
constexpr OptionFlags OPT_DIR_PATTERN = 0x04;  // d
constexpr OptionFlags OPT_SORT = 0x10;         // s
constexpr OptionFlags OPT_ASCII = 0x20;        // a
