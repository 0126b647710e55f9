// What checksumming one file gave: its CRC-32 and size, or why it gave none.
// The types alone, for the code that prints or judges results.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum ChecksumOutcome {
  CHECKSUM_OK,  ///< read to its end; `crc` and `size` describe it
  /// No checksum: for all its name, not only a file that would not open, but
  /// also one whose read failed or that never held still while read.
  CHECKSUM_OPEN_FAILED,
  CHECKSUM_SKIPPED,  ///< empty: not opened when listed empty, or found empty when read
};

/// Why a file could not be checksummed.
enum class ReadFailure {
  none,
  unreadable_entry,  ///< the entry could not be looked at when listed
  not_regular,       ///< a FIFO, socket or device, listed or found in the file's place
  open_failed,       ///< `error` says why
  read_failed,       ///< `error` says why
  kept_changing,     ///< the file changed while read, and again while read once more
};

struct ChecksumResult {
  ChecksumOutcome outcome = CHECKSUM_OPEN_FAILED;
  uint32_t crc = 0;
  /// In binary mode the count of bytes checksummed; in text mode the size the
  /// system reports for the open file (the view may end early at a Ctrl-Z).
  uint64_t size = 0;
  ReadFailure failure = ReadFailure::none;
  SystemError error = 0;
  /// For CHECKSUM_OK: the file's stamp before its first byte was read, which
  /// it still had after its last, so the times belong to the bytes read.
  FileStamp stamp = {};
  /// For CHECKSUM_OK: `crc` was taken from an earlier listing whose stamp the
  /// file still has, without opening it.
  bool reused = false;
};
