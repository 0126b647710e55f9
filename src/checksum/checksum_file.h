// The checksum of one file, read in large blocks: its raw bytes in binary
// mode, its text-mode view with every LF counted as CR LF in text mode. The
// result describes bytes that were the file's whole content at one moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "checksum/checksum_result.h"
#include "platform/platform.h"

enum class ChecksumMode { binary, text };

/// What an earlier listing recorded of a file read to its end.
struct RecordedFile {
  FileStamp stamp;
  uint32_t crc = 0;
};

/// A file to checksum, as the walk found it.
struct FileToRead {
  const Directory* directory = nullptr;  ///< open, to open `name` in; null: `name` is a full path
  std::string_view name;
  EntryKind kind = EntryKind::file;
  FileStamp stamp;              ///< as listed; its size, where known, is the size gate
  StampKnown stamp_known = StampKnown::nothing;  ///< how much of `stamp` the listing gave
  /// Where given, the file takes this CRC unopened while its stamp is the one recorded.
  const RecordedFile* recorded = nullptr;
};

/// Whether `file` takes the CRC `file.recorded` gives, unopened: a regular
/// file, not empty, whose size and both times are the recorded ones, from
/// the listing where it gave them all, else from a look at the entry. Sets
/// `result` then.
bool take_recorded(const FileToRead& file, ChecksumResult& result);

class Checksummer;

/// Reads a large open file in pieces, on several threads where it can.
class PieceReader {
 public:
  /// Sets `crc` to the finished CRC of the open `file` in `mode`, whose stamp
  /// before any byte was read is `before`, reading its pieces through
  /// `checksummer` and others; the file must still have that stamp after the
  /// last piece. False when it declines (a small file) or the pieces don't
  /// make a whole: the file is then read in one pass.
  virtual bool read_in_pieces(FileHandle file, const FileStamp& before, ChecksumMode mode, Checksummer& checksummer,
                              uint32_t& crc) = 0;

 protected:
  ~PieceReader() = default;
};

/// Checksums files one at a time through a read buffer of its own, so each
/// thread that checksums needs its own Checksummer.
class Checksummer {
 public:
  Checksummer();
  Checksummer(const Checksummer&) = delete;
  Checksummer& operator=(const Checksummer&) = delete;

  /// Opens, reads and closes `file`, unless it is a regular file that still
  /// has the stamp `file.recorded` gives: then it takes that CRC unopened,
  /// the stamp from the listing or from a look at the entry. A listed size 0 skips it unopened; one
  /// that the listing knew only as a file is skipped when found empty. A
  /// file whose stamp after the read differs from the one before the first
  /// byte was read is read once more; changing again, it fails.
  /// `pieces`, where given, is offered the file once it is open.
  ChecksumResult checksum_file(const FileToRead& file, ChecksumMode mode, PieceReader* pieces = nullptr);

  /// The CRC-32 (finished) of the `length` bytes of `file` from `offset`, its
  /// raw bytes; `got` comes up short of `length` where the file ended first.
  SystemError checksum_range(FileHandle file, uint64_t offset, uint64_t length, uint32_t& crc, uint64_t& got);

  /// What checksum_text_range found in one piece of a text.
  struct TextPiece {
    uint32_t crc = 0;      ///< finished, of the piece's bytes as ASCII mode counts them
    uint64_t counted = 0;  ///< how many bytes that counts, for joining the CRCs
    uint64_t got = 0;      ///< the file's bytes read
    bool ends_text = false;  ///< a Ctrl-Z ends the text in this piece
  };
  /// The ASCII-mode CRC of the `length` bytes of `file` from `offset`, up to
  /// a Ctrl-Z; the byte before `offset` says whether the piece begins after a CR.
  SystemError checksum_text_range(FileHandle file, uint64_t offset, uint64_t length, TextPiece& piece);

 private:
  struct Pass;
  SystemError read_binary(FileHandle file, uint64_t expected_size, Pass& pass);
  SystemError read_text(FileHandle file, Pass& pass);

  struct FreeBuffer {
    void operator()(uint8_t* buffer) const;
  };
  std::unique_ptr<uint8_t[], FreeBuffer> buffer_;
};
