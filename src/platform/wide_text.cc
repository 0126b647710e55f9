/*
 * Converts one code point at a time: a surrogate pair is joined before append_utf8 writes it, and
 * split again after decode_utf8 reads it. Only decode_utf8 judges its input; append_utf8 encodes
 * whatever it gets, lone surrogates included. Neither direction reports an error, since bytes that
 * decode_utf8 refuses turn into U+FFFD and the loop goes on.
 */
#include "platform/wide_text.h"

#include <utility>

namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [](char32_t value) { return static_cast<char>(value); };
  if (code_point < 0x80) {
    out += byte(code_point);
  } else if (code_point < 0x800) {
    out += byte(0xC0 | (code_point >> 6));
    out += byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += byte(0xE0 | (code_point >> 12));
    out += byte(0x80 | ((code_point >> 6) & 0x3F));
    out += byte(0x80 | (code_point & 0x3F));
  } else {
    out += byte(0xF0 | (code_point >> 18));
    out += byte(0x80 | ((code_point >> 12) & 0x3F));
    out += byte(0x80 | ((code_point >> 6) & 0x3F));
    out += byte(0x80 | (code_point & 0x3F));
  }
}

// The code point of the sequence at the start of `text` and its length in
// bytes; {U+FFFD, 1} where no acceptable sequence starts. Overlong forms and
// values above U+10FFFF are refused; the three-byte surrogate forms are taken.
std::pair<char32_t, size_t> decode_utf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t code_point;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (text.size() < length) return {0xFFFD, 1};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0xFFFD, 1};
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  // The leads 0xE0, 0xF0 and 0xF4 can still give values out of range: E0 80 80 gives 0, below
  // 0x800, and F4 90 80 80 gives 0x110000.
  if (code_point < minimum || code_point > 0x10FFFF) return {0xFFFD, 1};
  return {code_point, length};
}

}  // namespace

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto [code_point, length] = decode_utf8(text);
    // At least one byte goes each time, so the loop ends; after a refused lead its continuation
    // bytes are decoded anew, each becoming its own U+FFFD.
    text.remove_prefix(length);
    if (code_point >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
  }
  return out;
}
