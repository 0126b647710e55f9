// Conversion between the program's 8-bit strings, UTF-8, and the UTF-16 that
// the wide Windows API takes. Plain code with no system call, so every host
// tests it.
#pragma once

#include <string>
#include <string_view>

/// `text` as UTF-8. A surrogate without its partner, which a Windows file name
/// may hold, is written as the three bytes its code point would take
/// (generalised UTF-8), so the name converts back to itself and stays openable.
std::string utf8_from_utf16(std::u16string_view text);

/// `text` as UTF-16: well-formed UTF-8 and the three-byte form of a lone
/// surrogate convert back exactly; any other byte that is not part of a
/// well-formed sequence becomes U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);
