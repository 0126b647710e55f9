/*
 * Builds expected report text with functions that share no state, where the line builder takes a
 * checksum already in hex and escapes the path only when it finds a control byte.
 */
#include "report_text.h"

#include <cstdint>
#include <cstdio>

bool has_control_byte(const std::string& name) {
  for (char byte : name) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without this cast.
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::string escaped(const std::string& name) {
  std::string text;
  for (char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string line(const std::string& crc, unsigned long long size, const std::string& path) {
  char text[64];
  snprintf(text, sizeof text, "%s %12llu   ", crc.c_str(), size);
  // A backslash alone triggers no escaping, so a\b stays as it is here.
  if (!has_control_byte(path)) return text + path + "\n";
  std::string escaped_line(1, '\\');
  escaped_line += text;
  escaped_line += escaped(path);
  escaped_line += '\n';
  return escaped_line;
}

std::string crc_hex(const std::string& data) {
  // Starting from all ones and inverting at the end gives 00000000 for empty data.
  uint32_t crc = 0xFFFFFFFFu;
  for (char byte : data) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  char text[9];
  snprintf(text, sizeof text, "%08x", crc ^ 0xFFFFFFFFu);
  return text;
}

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string ascii_checksummed(const std::string& data) {
  std::string counted;
  for (size_t i = 0; i < data.size() && data[i] != '\x1a'; ++i) {
    // Skips the CR of a pair because the LF adds one back: "a\r\nb\n" becomes "a\r\nb\r\n", while
    // a lone CR is kept.
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    if (data[i] == '\n') counted += '\r';
    counted += data[i];
  }
  return counted;
}
