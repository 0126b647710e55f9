// The option letters of the command line, as bits of one byte that the front
// end sets and the walk reads.
#pragma once

#include <cstdint>

using OptionFlags = uint8_t;

constexpr OptionFlags OPT_LOWERCASE = 0x01;    // l
constexpr OptionFlags OPT_NO_RECURSE = 0x02;   // r
constexpr OptionFlags OPT_DIR_PATTERN = 0x04;  // d
constexpr OptionFlags OPT_SORT = 0x10;         // s
constexpr OptionFlags OPT_ASCII = 0x20;        // a

/// The letters of the most recent option argument; 0 before the first.
extern OptionFlags g_options;
