// The checksum of one file, read in large blocks: its raw bytes in binary
// mode, its text-mode view with every LF counted as CR LF in text mode. The
// result describes bytes that were the file's whole content at one moment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"
#include "checksum/file_pieces.h"
#include "platform/platform.h"

enum class ChecksumMode { binary, text };

/// What an earlier listing recorded of a file read to its end.
struct RecordedFile {
  FileStamp stamp;
  uint32_t crc = 0;
};

/// A file to checksum. It owns all it needs, so it can outlive the walk's
/// record of the file.
struct FileToRead {
  /// Open, holding the file, which then opens by its name there; null: it
  /// opens by its full path. The directory stays open while this is held.
  std::shared_ptr<Directory> directory;
  std::string path;       ///< the file's full path
  size_t name_start = 0;  ///< where its own name begins in `path`, where `directory` is set
  EntryKind kind = EntryKind::file;
  /// As listed; its size, where known, is the size gate. Known as nothing,
  /// a size not 0 is one that a list gave: a hint of the work, no more.
  FileStamp stamp;
  StampKnown stamp_known = StampKnown::nothing;  ///< how much of `stamp` the listing gave

  /// Where given, the file takes this CRC unopened while its stamp is the
  /// one recorded; it outlives the file's checksum, and no one changes it.
  const RecordedFile* recorded = nullptr;

  std::string_view name() const { return std::string_view(path).substr(name_start); }
};

/// Whether `file` takes the CRC `file.recorded` gives, unopened: a regular
/// file, not empty, whose size and both times are the recorded ones, from
/// the listing where it gave them all, else from a look at the entry. Sets
/// `result` then.
bool take_recorded(const FileToRead& file, ChecksumResult& result);

/// When a file is read twice and listed only when both reads agree. The
/// change check alone can't see a write that was already under way at the
/// look before the first byte: that write changes no time stamp later.
struct ReadRules {
  /// Every file: for writers through a shared mapping, which may change no
  /// time stamp at all.
  bool always_twice = false;
  /// Files whose modification time is this or later (FileStamp::modified
  /// units); the latest time there is: none.
  int64_t twice_from = INT64_MAX;
};

/// What one pass over the whole file gave.
struct PassCrc {
  uint32_t crc = 0;    ///< finished
  uint64_t bytes = 0;  ///< the bytes the CRC counts: all that was read, or as text mode counts them
  bool operator==(const PassCrc&) const = default;
};

/// A CRC taken of a file's bytes in order, as the mode counts them: in text
/// mode up to the first Ctrl-Z, each LF that follows no CR counted as CR LF.
struct RunningCrc {
  explicit RunningCrc(ChecksumMode counting) : mode(counting) {}
  void feed(const uint8_t* bytes, size_t size);
  /// A hole's bytes, all zero, fed from their count alone.
  void feed_zeros(uint64_t count);
  uint32_t finished() const { return reg ^ 0xFFFFFFFFu; }

  ChecksumMode mode;
  uint32_t reg = 0xFFFFFFFFu;
  uint64_t counted = 0;    ///< the bytes fed, as the mode counts them
  bool after_cr = false;   ///< the last byte fed was a CR
  bool ends_text = false;  ///< a Ctrl-Z was met: nothing after it counts
};

/// The read buffer of one thread, and the reads that go through it: each
/// thread that checksums needs its own Checksummer.
class Checksummer {
 public:
  Checksummer();
  Checksummer(const Checksummer&) = delete;
  Checksummer& operator=(const Checksummer&) = delete;

  /// Opens, reads and closes `file` on this thread: every step of a
  /// FileChecksum, each pass in one go.
  ChecksumResult checksum_file(const FileToRead& file, ChecksumMode mode, const ReadRules& rules = {});

  /// Reads the open `file`, positioned at its start, to its end in one go,
  /// `expected_size` bytes by its last look.
  SystemError read_whole(FileHandle file, ChecksumMode mode, uint64_t expected_size, PassCrc& pass);

  /// Reads piece `piece` of `plan` of the open `file` at its offset, so that
  /// several threads may read pieces of one file at once. A text piece looks
  /// at the byte before it to know whether it begins after a CR.
  SystemError read_piece(FileHandle file, ChecksumMode mode, const PiecePlan& plan, size_t piece, PieceCrc& result);

 private:
  SystemError read_sparse(FileHandle file, uint64_t offset, uint64_t limit, RunningCrc& crc, uint64_t& covered);

  struct FreeBuffer {
    void operator()(uint8_t* buffer) const;
  };
  std::unique_ptr<uint8_t[], FreeBuffer> buffer_;
};

/// One file's checksum, taken step by step so that the pieces of a large
/// file's pass can be read on several threads: the file is opened and looked
/// at, then read in passes over the whole of it, each in one go or in pieces,
/// until one is trusted. A listed size 0 skips the file unopened; one that the
/// listing knew only as a file is skipped when found empty. A pass is trusted
/// when the file's stamp after it is the one before it and, for a file that
/// the rules have read twice (judged by the stamp before each pass), when the
/// pass before gave the same CRC and size as well. A file that changed while
/// read is read once more, one read twice up to twice more, so that one change
/// still leaves two passes to agree; changing still, it fails. A pass whose
/// pieces make no whole (one failed or came up short, or the file changed) is
/// not counted: the next is read in one go.
class FileChecksum {
 public:
  /// Opens `file` and takes the look before its first byte where the listing
  /// gave no stamp to trust; finished() at once when nothing is to be read.
  FileChecksum(const FileToRead& file, ChecksumMode mode, const ReadRules& rules);
  /// Closes the file.
  ~FileChecksum();
  FileChecksum(const FileChecksum&) = delete;
  FileChecksum& operator=(const FileChecksum&) = delete;

  bool finished() const { return finished_; }
  /// The outcome, once finished().
  const ChecksumResult& result() const { return result_; }

  /// Readies the next pass and says how it is cut for `readers` threads: none
  /// (count 0) for a pass read in one go by read_pass. The pass that is to
  /// confirm another of a file changed lately starts once the file has been
  /// left alone a while (see checksum_file.cc), which this waits for.
  PiecePlan begin_pass(unsigned readers);
  /// Reads the next pass, readied by begin_pass, in one go.
  void read_pass(Checksummer& checksummer);
  /// Reads one piece of a pass cut by begin_pass; may run on any thread, at
  /// once with other pieces.
  SystemError read_piece(Checksummer& checksummer, const PiecePlan& plan, size_t piece, PieceCrc& result) const {
    return checksummer.read_piece(handle_, mode_, plan, piece, result);
  }
  /// Ends a pass whose pieces were all read, `error` the error of any of them (0: none).
  void end_pieced_pass(const PiecePlan& plan, std::span<const PieceCrc> pieces, SystemError error);

 private:
  void open(const FileToRead& file);
  void wait_until_left_alone() const;
  void finish(ChecksumResult result);
  void fail(ReadFailure failure, SystemError error = 0) { finish({CHECKSUM_OPEN_FAILED, 0, 0, failure, error}); }
  /// Judges a pass that read the whole file, by the look after it.
  void judge(const PassCrc& pass, const FileStamp& after);

  FileHandle handle_;
  ChecksumMode mode_;
  const ReadRules& rules_;
  FileStamp before_;                    ///< of the last look: before the first byte, or after the last pass
  bool twice_ = false;                  ///< the file is read twice, as the rules say for it
  std::optional<PassCrc> unconfirmed_;  ///< a pass with the stamp held, waiting for one that agrees
  unsigned passes_ = 0;                 ///< read to the end, but not trusted
  bool rewind_ = false;                 ///< a pass in one go moved the position: the next starts over
  bool in_one_go_ = false;              ///< a pass's pieces made no whole: the rest are read in one go
  bool finished_ = false;
  ChecksumResult result_;
};
