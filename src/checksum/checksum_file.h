// The checksum of one file, read in large blocks: its raw bytes in binary
// mode, its text-mode view with every LF counted as CR LF in text mode. The
// result describes bytes that were the file's whole content at one moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

enum class ChecksumMode { binary, text };

/// A file to checksum, as the walk found it.
struct FileToRead {
  const Directory* directory = nullptr;  ///< open, to open `name` in; null: `name` is a full path
  std::string_view name;
  EntryKind kind = EntryKind::file;
  FileStamp stamp;              ///< as listed; its size is the size gate
  bool stamp_complete = false;  ///< false: the stamp's times are unknown
};

enum ChecksumOutcome {
  CHECKSUM_OK,           ///< read to its end; `crc` and `size` describe it
  CHECKSUM_OPEN_FAILED,  ///< could not be opened or read, or never held still while read
  CHECKSUM_SKIPPED,      ///< empty: not opened when listed empty, or found empty when read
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
};

/// Checksums files one at a time through a read buffer of its own, so each
/// thread that checksums needs its own Checksummer.
class Checksummer {
 public:
  Checksummer();
  Checksummer(const Checksummer&) = delete;
  Checksummer& operator=(const Checksummer&) = delete;

  /// Opens, reads and closes `file`. Its listed size 0 skips it unopened. A
  /// file whose stamp after the read differs from the one before the first
  /// byte was read is read once more; changing again, it fails.
  ChecksumResult checksum_file(const FileToRead& file, ChecksumMode mode);

  /// The CRC-32 (finished) of the `length` bytes of `file` from `offset`, its
  /// raw bytes; `got` comes up short of `length` where the file ended first.
  SystemError checksum_range(FileHandle file, uint64_t offset, uint64_t length, uint32_t& crc, uint64_t& got);

 private:
  struct Pass;
  SystemError read_binary(FileHandle file, uint64_t expected_size, Pass& pass);
  SystemError read_text(FileHandle file, Pass& pass);

  struct FreeBuffer {
    void operator()(uint8_t* buffer) const;
  };
  std::unique_ptr<uint8_t[], FreeBuffer> buffer_;
};
