#include "checksum/checksum_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "checksum/ascii_crc.h"
#include "checksum/crc32.h"
#include "checksum/crc32_combine.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

// A file changing while read is read once more; one read twice gets two passes
// more, so that one change during any pass still leaves two to agree.
constexpr unsigned MOST_PASSES = 2;
constexpr unsigned MOST_PASSES_READ_TWICE = 4;

// How long a file changed lately is left alone before the read that confirms
// it, and the steps it is looked at in.
constexpr unsigned QUIET_MILLISECONDS = 100;
constexpr unsigned QUIET_STEP_MILLISECONDS = 10;

// Files from this size on are asked for their holes; below it the question
// costs more than the holes can save.
constexpr uint64_t SPARSE_MIN_SIZE = 1 << 20;

void update_crc(void* crc, const uint8_t* bytes, size_t size) {
  *static_cast<uint32_t*>(crc) = crc32_update(*static_cast<uint32_t*>(crc), bytes, size);
}

// The runs of data of a file looked at one by one, before the rest of it is
// taken to be like them.
constexpr unsigned MOST_RUNS_LOOKED_AT = 64;

// Whether reading the `size` bytes of `file` in pieces on `readers` threads
// pays: only for runs of data in memory, and only for enough of them. Its
// holes are never read, and the system counts a range's pages one by one,
// holes too: seconds for the whole of a 1 TiB file.
bool pieces_pay(FileHandle file, uint64_t size, unsigned readers) {
  uint64_t at = 0, data = 0;
  for (unsigned run = 0; run < MOST_RUNS_LOOKED_AT; ++run) {
    uint64_t data_begin = 0, data_end = 0;
    if (find_data(file, at, data_begin, data_end) != 0) return is_cached(file, at, size - at);
    data_end = std::min(data_end, size);
    if (data_begin >= data_end) return plan_pieces(data, readers).count > 0;
    if (!is_cached(file, data_begin, data_end - data_begin)) return false;
    data += data_end - data_begin;
    at = data_end;
  }
  return true;
}

SystemError open_for_reading(const FileToRead& file, FileHandle& handle) {
  if (file.directory != nullptr) return open_file(*file.directory, file.name(), handle);
  return open_file_at_path(file.path, handle);
}

}  // namespace

void RunningCrc::feed(const uint8_t* bytes, size_t size) {
  if (mode == ChecksumMode::binary) {
    reg = crc32_update(reg, bytes, size);
    counted += size;
    return;
  }
  const void* ctrl_z = memchr(bytes, 0x1A, size);
  if (ctrl_z) size = static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - bytes);
  reg = crc32_update_text(reg, bytes, size, after_cr, counted);
  ends_text = ctrl_z != nullptr;
}

// Zeros are neither CR, LF nor Ctrl-Z: text mode counts them as they are.
void RunningCrc::feed_zeros(uint64_t count) {
  if (count == 0) return;
  reg = crc32_feed_zeros(reg, count);
  counted += count;
  after_cr = false;
}

// The kernel copies into a page-aligned buffer at its full speed; 16 bytes
// off, where the heap places a block this large, a run over small files spent
// three times as long in that copy.
constexpr std::align_val_t READ_BUFFER_ALIGNMENT{4096};

Checksummer::Checksummer() : buffer_(static_cast<uint8_t*>(::operator new(READ_BLOCK_SIZE, READ_BUFFER_ALIGNMENT))) {}

void Checksummer::FreeBuffer::operator()(uint8_t* buffer) const { ::operator delete(buffer, READ_BUFFER_ALIGNMENT); }

ChecksumResult Checksummer::checksum_file(const FileToRead& file, ChecksumMode mode, const ReadRules& rules) {
  FileChecksum checksum(file, mode, rules);
  while (!checksum.finished()) {
    checksum.begin_pass(1);
    checksum.read_pass(*this);
  }
  return checksum.result();
}

// In text mode: the file's bytes up to the first Ctrl-Z, each LF that does not
// follow a CR counted as CR LF: the text-mode view with its LFs counted as CR
// LF, taken in one pass with no translation in place. Nothing is read after
// the Ctrl-Z. The bytes counted are those the CRC counts. A large file with
// holes is read by its runs of data alone.
SystemError Checksummer::read_whole(FileHandle file, ChecksumMode mode, uint64_t expected_size, PassCrc& pass) {
  pass = {};
  RunningCrc crc(mode);
  if (expected_size >= SPARSE_MIN_SIZE) {
    uint64_t data_begin = 0, data_end = 0;
    if (SystemError error = find_data(file, 0, data_begin, data_end)) return error;
    if (data_begin > 0 || data_end < expected_size) {
      uint64_t covered = 0;
      if (SystemError error = read_sparse(file, 0, UINT64_MAX, crc, covered)) return error;
      pass = {crc.finished(), crc.counted};
      return 0;
    }
    // The look moved the position.
    if (SystemError error = rewind_file(file)) return error;
  }
  if (mode == ChecksumMode::binary) {
    SystemError error =
        read_to_end(file, expected_size, buffer_.get(), READ_BLOCK_SIZE, update_crc, &crc.reg, pass.bytes);
    pass.crc = crc.finished();
    return error;
  }
  uint8_t* buffer = buffer_.get();
  while (!crc.ends_text) {
    size_t got = 0;
    if (SystemError error = read_file(file, buffer, READ_BLOCK_SIZE, got)) return error;
    if (got == 0) break;
    crc.feed(buffer, got);
  }
  pass = {crc.finished(), crc.counted};
  return 0;
}

// Feeds `crc` the bytes of `file` from `offset` up to `limit` or the file's
// end, reading only its runs of data: a hole is fed as the zeros it reads as,
// from its length alone. `covered` counts the file's bytes passed, holes too.
SystemError Checksummer::read_sparse(FileHandle file, uint64_t offset, uint64_t limit, RunningCrc& crc,
                                     uint64_t& covered) {
  uint8_t* buffer = buffer_.get();
  uint64_t at = offset;
  while (at < limit && !crc.ends_text) {
    uint64_t data_begin = 0, data_end = 0;
    if (SystemError error = find_data(file, at, data_begin, data_end)) return error;
    data_begin = std::min(data_begin, limit);
    data_end = std::min(data_end, limit);
    crc.feed_zeros(data_begin - at);
    at = data_begin;
    if (data_begin == data_end) break;
    while (at < data_end && !crc.ends_text) {
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(data_end - at, READ_BLOCK_SIZE));
      size_t count = 0;
      if (SystemError error = read_file_at(file, at, buffer, wanted, count)) return error;
      if (count == 0) {
        // Cut short since the look: the file ends here.
        covered = at - offset;
        return 0;
      }
      crc.feed(buffer, count);
      at += count;
    }
  }
  covered = at - offset;
  return 0;
}

SystemError Checksummer::read_piece(FileHandle file, ChecksumMode mode, const PiecePlan& plan, size_t piece,
                                    PieceCrc& result) {
  const uint64_t offset = plan.offset(piece);
  RunningCrc crc(mode);
  if (mode == ChecksumMode::text && offset > 0) {
    uint8_t before = 0;
    size_t count = 0;
    if (SystemError error = read_file_at(file, offset - 1, &before, 1, count)) return error;
    crc.after_cr = count == 1 && before == 0x0D;
  }
  result = {};
  if (SystemError error = read_sparse(file, offset, offset + plan.length(piece), crc, result.got)) return error;
  result.crc = crc.finished();
  result.counted = crc.counted;
  result.ends_text = crc.ends_text;
  return 0;
}

FileChecksum::FileChecksum(const FileToRead& file, ChecksumMode mode, const ReadRules& rules)
    : mode_(mode), rules_(rules), before_(file.stamp) {
  open(file);
  twice_ = rules_.always_twice || before_.modified >= rules_.twice_from;
}

bool take_recorded(const FileToRead& file, ChecksumResult& result) {
  if (file.recorded == nullptr) return false;
  if (file.kind != EntryKind::file) return false;
  // A listed size that differs settles it without a look.
  if (file.stamp_known == StampKnown::size && file.stamp.size != file.recorded->stamp.size) return false;
  FileStamp stamp = file.stamp;
  bool regular = true;
  if (file.stamp_known != StampKnown::everything &&
      look_at_entry(file.directory.get(), file.directory ? file.name() : std::string_view(file.path), stamp, regular) !=
          0)
    return false;
  if (!regular || stamp.size == 0 || stamp != file.recorded->stamp) return false;
  result = {CHECKSUM_OK, file.recorded->crc, stamp.size, ReadFailure::none, 0, stamp, true};
  return true;
}

void FileChecksum::open(const FileToRead& file) {
  if (file.kind == EntryKind::unreadable) return fail(ReadFailure::unreadable_entry);
  if (ChecksumResult reused; take_recorded(file, reused)) return finish(reused);
  if (file.stamp_known != StampKnown::nothing && file.stamp.size == 0) return finish({CHECKSUM_SKIPPED});
  if (file.kind != EntryKind::file) return fail(ReadFailure::not_regular);
  if (SystemError error = open_for_reading(file, handle_)) return fail(ReadFailure::open_failed, error);
  // Text mode reads to the end without a size to stop at, so a device that
  // took the file's place is refused before the first read.
  if (mode_ == ChecksumMode::binary && file.stamp_known == StampKnown::everything) return;
  bool regular = true;
  if (SystemError error = look_at_file(handle_, before_, regular)) return fail(ReadFailure::read_failed, error);
  if (!regular) return fail(ReadFailure::not_regular);
  // Found empty at the first look: skipped, as if listed empty.
  if (before_.size == 0 && file.stamp_known == StampKnown::nothing) finish({CHECKSUM_SKIPPED});
}

FileChecksum::~FileChecksum() {
  if (handle_.is_open()) close_file(handle_);
}

void FileChecksum::finish(ChecksumResult result) {
  result_ = result;
  finished_ = true;
  if (handle_.is_open()) close_file(handle_);
  handle_ = {};
}

// Two reads that agree say little while the writer is at work: one that
// stalls in the middle of a write (as a busy machine may make it) leaves the
// file in one mixed state for both. So the read that confirms a file changed
// lately starts only once its last change is a while past; a writer then has
// to stall that long for a mix to be taken, and a file whose time lies in
// the future waits no longer than that either.
void FileChecksum::wait_until_left_alone() const {
  for (unsigned waited = 0; waited < QUIET_MILLISECONDS && before_.modified > file_time_before_now(QUIET_MILLISECONDS);
       waited += QUIET_STEP_MILLISECONDS)
    std::this_thread::sleep_for(std::chrono::milliseconds(QUIET_STEP_MILLISECONDS));
}

PiecePlan FileChecksum::begin_pass(unsigned readers) {
  if (twice_ && unconfirmed_) wait_until_left_alone();
  if (in_one_go_) return {before_.size, before_.size, 0};
  const PiecePlan plan = plan_pieces(before_.size, readers);
  // From the disk, pieces read at several places at once defeat its
  // readahead: a file not in memory is read as one stream by its worker
  // while the others go on with other files. So is a file of little data
  // in its holes.
  if (plan.count > 0 && !pieces_pay(handle_, before_.size, readers)) return {before_.size, before_.size, 0};
  return plan;
}

void FileChecksum::read_pass(Checksummer& checksummer) {
  if (rewind_) {
    if (SystemError error = rewind_file(handle_)) return fail(ReadFailure::read_failed, error);
  }
  rewind_ = true;
  PassCrc pass;
  if (SystemError error = checksummer.read_whole(handle_, mode_, before_.size, pass))
    return fail(ReadFailure::read_failed, error);
  FileStamp after;
  bool regular = true;
  if (SystemError error = look_at_file(handle_, after, regular)) return fail(ReadFailure::read_failed, error);
  if (!regular) return fail(ReadFailure::not_regular);
  judge(pass, after);
}

// The pieces are read at their offsets, so the change check compares the
// file's stamp before the first and after the last; a file that changed, or
// whose pieces came up short, is read once more in one go, as any other.
void FileChecksum::end_pieced_pass(const PiecePlan& plan, std::span<const PieceCrc> pieces, SystemError error) {
  PassCrc pass;
  FileStamp after;
  bool regular = false;
  if (error != 0 || !join_pieces(plan, pieces, pass.crc, pass.bytes) || look_at_file(handle_, after, regular) != 0 ||
      !regular || after != before_) {
    in_one_go_ = true;
    return;
  }
  judge(pass, after);
}

void FileChecksum::judge(const PassCrc& pass, const FileStamp& after) {
  ++passes_;
  if (after != before_) {
    // Changed while read: a write has begun since the look before, so the
    // rules judge the file anew by the look after.
    before_ = after;
    unconfirmed_.reset();
    twice_ = twice_ || before_.modified >= rules_.twice_from;
  } else if (twice_ && unconfirmed_ != pass) {
    unconfirmed_ = pass;
  } else {
    const uint64_t size = mode_ == ChecksumMode::text ? after.size : pass.bytes;
    return finish(size == 0 ? ChecksumResult{CHECKSUM_SKIPPED}
                            : ChecksumResult{CHECKSUM_OK, pass.crc, size, ReadFailure::none, 0, after});
  }
  if (passes_ == (twice_ ? MOST_PASSES_READ_TWICE : MOST_PASSES)) fail(ReadFailure::kept_changing);
}
