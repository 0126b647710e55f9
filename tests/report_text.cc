/*
 * Formats the expected report lines and computes their checksums one bit at a time.
 */
#include "report_text.h"

#include <cstdint>
#include <cstdio>

std::string line(const std::string& crc, unsigned long long size, const std::string& path) {
  char text[64];
  snprintf(text, sizeof text, "%s %12llu   ", crc.c_str(), size);
  return text + path + "\n";
}

std::string crc_hex(const std::string& data) {
  // Starting from all ones and inverting at the end makes empty data give 00000000, since the two
  // cancel out.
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
