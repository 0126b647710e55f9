// The texts verlix prints, built independently of its code, for tests that
// compare whole outputs.
#pragma once

#include <string>

/// A report line as verlix prints it.
std::string line(const std::string& crc, unsigned long long size, const std::string& path);

/// The CRC-32 of `data` as eight lowercase hex digits, computed bit by bit, as
/// an oracle independent of verlix's table.
std::string crc_hex(const std::string& data);

/// `text` with the ASCII letters A to Z lowercased and every other byte kept.
std::string lowercased(std::string text);
