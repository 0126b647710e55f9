// The CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, preset and final
// complement), its byte-at-a-time table, and the checksum of one file.
#pragma once

#include <cstdint>
#include <string>

enum ChecksumOutcome {
  CHECKSUM_OK,           ///< the file was opened and read to its end; `crc` holds its CRC-32
  CHECKSUM_OPEN_FAILED,  ///< the file could not be opened or a read failed
  CHECKSUM_SKIPPED,      ///< the listed size is 0; the file was not opened
};

struct ChecksumResult {
  ChecksumOutcome outcome;
  uint32_t crc;
};

/// Set beside the option bits for an entry that is not a regular file (FIFO,
/// socket, device): it is never opened.
constexpr uint32_t FILE_NOT_REGULAR = 0x100;
/// Set beside the option bits for an entry the platform could not look at:
/// reported as failed whatever its listed size, and never opened.
constexpr uint32_t FILE_UNREADABLE = 0x200;

class CrcTable {
 public:
  CrcTable() { build_crc_table(); }

  /// The reference update of a CRC register with one byte.
  uint32_t update(uint32_t crc, uint8_t byte) const {
    return entries_[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }

  /// The checksum of the file at `path`. `listed_size` is the size the
  /// enumeration reported and serves only the size gate; of `flags`, OPT_ASCII
  /// selects the text-mode view, FILE_NOT_REGULAR forbids opening the file and
  /// FILE_UNREADABLE fails it before the size gate.
  ChecksumResult checksum_file(const std::string& path, uint64_t listed_size, uint32_t flags) const;

 private:
  void build_crc_table();

  uint32_t entries_[256];
};

extern const CrcTable g_crc_table;
