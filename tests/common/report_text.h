// The texts verlix prints, built independently of its code, for tests that
// compare whole outputs.
#pragma once

#include <string>

/// Whether `name` holds a byte 0x00 to 0x1F or 0x7F.
bool has_control_byte(const std::string& name);

/// `name` with backslashes doubled and control bytes as \n, \r, \t or \xHH.
std::string escaped(const std::string& name);

/// A report line as verlix prints it: a path with a control byte escaped,
/// and the line then begun with a backslash.
std::string line(const std::string& crc, unsigned long long size, const std::string& path);

/// The CRC-32 of `data` as eight lowercase hex digits, computed bit by bit, as
/// an oracle independent of verlix's table.
std::string crc_hex(const std::string& data);

/// The bytes option a checksums: the text-mode view (up to the first Ctrl-Z,
/// CR LF read as LF), with every LF of it counted as CR LF.
std::string ascii_checksummed(const std::string& data);

/// `text` with the ASCII letters A to Z lowercased and every other byte kept.
std::string lowercased(std::string text);
