/*
 * Encodes bytes as base64 and reads them back. Both directions work on a 24-bit group, three bytes
 * on one side and four six-bit digits on the other, and digit_value() is the inverse of DIGITS.
 */
#include "format/base64.h"

#include <cstdint>

namespace {

constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digit_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char comes first, since a negative char would extend its sign over the
    // higher bits.
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += DIGITS[group >> 18];
    text += DIGITS[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? DIGITS[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? DIGITS[group & 63] : '=';
  }
  return text;
}

// After false, `bytes` may hold the groups decoded so far. Empty text gives true and no bytes.
bool read_base64(std::string_view text, std::string& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group; any other '=' fails in digit_value().
    const size_t padding = !last || text[i + 3] != '=' ? 0 : text[i + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (size_t j = 0; j < 4 - padding; ++j) {
      const int value = digit_value(text[i + j]);
      if (value < 0) return false;
      group = (group << 6) | static_cast<uint32_t>(value);
    }
    // Lines the digits up with the byte positions: "Zg==" gives 0x660, shifted to 0x660000, the
    // byte 0x66. "Zh==" gives 0x661000 and is refused below.
    group <<= 6 * padding;
    // The bits that padding leaves over must be 0, as base64() leaves them.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return false;
    bytes += static_cast<char>(group >> 16);
    if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  return true;
}
