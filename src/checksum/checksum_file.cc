#include "checksum/checksum_file.h"

#include <cstring>
#include <new>

#include "checksum/ascii_crc.h"
#include "checksum/crc32.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

void update_crc(void* crc, const uint8_t* bytes, size_t size) {
  *static_cast<uint32_t*>(crc) = crc32_update(*static_cast<uint32_t*>(crc), bytes, size);
}

SystemError open_for_reading(const FileToRead& file, FileHandle& handle) {
  if (file.directory != nullptr) return open_file(*file.directory, file.name, handle);
  return open_file_at_path(std::string(file.name), handle);
}

ChecksumResult failed(ReadFailure failure, SystemError error = 0) {
  return {CHECKSUM_OPEN_FAILED, 0, 0, failure, error};
}

}  // namespace

/// One reading of the whole file.
struct Checksummer::Pass {
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t bytes = 0;
};

// The kernel copies into a page-aligned buffer at its full speed; 16 bytes
// off, where the heap places a block this large, a run over small files spent
// three times as long in that copy.
constexpr std::align_val_t READ_BUFFER_ALIGNMENT{4096};

Checksummer::Checksummer()
    : buffer_(static_cast<uint8_t*>(::operator new(READ_BLOCK_SIZE, READ_BUFFER_ALIGNMENT))) {}

void Checksummer::FreeBuffer::operator()(uint8_t* buffer) const { ::operator delete(buffer, READ_BUFFER_ALIGNMENT); }

SystemError Checksummer::read_binary(FileHandle file, uint64_t expected_size, Pass& pass) {
  return read_to_end(file, expected_size, buffer_.get(), READ_BLOCK_SIZE, update_crc, &pass.crc, pass.bytes);
}

SystemError Checksummer::checksum_range(FileHandle file, uint64_t offset, uint64_t length, uint32_t& crc,
                                       uint64_t& got) {
  uint32_t reg = 0xFFFFFFFFu;
  got = 0;
  while (got < length) {
    const size_t wanted = length - got < READ_BLOCK_SIZE ? static_cast<size_t>(length - got) : READ_BLOCK_SIZE;
    size_t count = 0;
    if (SystemError error = read_file_at(file, offset + got, buffer_.get(), wanted, count)) return error;
    if (count == 0) break;
    reg = crc32_update(reg, buffer_.get(), count);
    got += count;
  }
  crc = reg ^ 0xFFFFFFFFu;
  return 0;
}

SystemError Checksummer::checksum_text_range(FileHandle file, uint64_t offset, uint64_t length, TextPiece& piece) {
  uint8_t* buffer = buffer_.get();
  bool after_cr = false;
  if (offset > 0) {
    size_t count = 0;
    if (SystemError error = read_file_at(file, offset - 1, buffer, 1, count)) return error;
    after_cr = count == 1 && buffer[0] == 0x0D;
  }
  uint32_t reg = 0xFFFFFFFFu;
  piece = {};
  while (piece.got < length && !piece.ends_text) {
    const uint64_t left = length - piece.got;
    const size_t wanted = left < READ_BLOCK_SIZE ? static_cast<size_t>(left) : READ_BLOCK_SIZE;
    size_t count = 0;
    if (SystemError error = read_file_at(file, offset + piece.got, buffer, wanted, count)) return error;
    if (count == 0) break;
    piece.got += count;
    const void* ctrl_z = memchr(buffer, 0x1A, count);
    const size_t size = ctrl_z ? static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - buffer) : count;
    reg = crc32_update_text(reg, buffer, size, after_cr, piece.counted);
    piece.ends_text = ctrl_z != nullptr;
  }
  piece.crc = reg ^ 0xFFFFFFFFu;
  return 0;
}

// The file's bytes up to the first Ctrl-Z, each LF that does not follow a CR
// counted as CR LF: the text-mode view with its LFs counted as CR LF, taken in
// one pass with no translation in place. Nothing is read after the Ctrl-Z.
SystemError Checksummer::read_text(FileHandle file, Pass& pass) {
  uint8_t* buffer = buffer_.get();
  bool after_cr = false;
  while (true) {
    size_t got = 0;
    if (SystemError error = read_file(file, buffer, READ_BLOCK_SIZE, got)) return error;
    if (got == 0) return 0;
    const void* ctrl_z = memchr(buffer, 0x1A, got);
    size_t size = ctrl_z ? static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - buffer) : got;
    pass.crc = crc32_update_text(pass.crc, buffer, size, after_cr);
    pass.bytes += size;
    if (ctrl_z) return 0;
  }
}

ChecksumResult Checksummer::checksum_file(const FileToRead& file, ChecksumMode mode, PieceReader* pieces) {
  if (file.kind == EntryKind::unreadable) return failed(ReadFailure::unreadable_entry);
  if (file.stamp_known != StampKnown::nothing && file.stamp.size == 0) return {CHECKSUM_SKIPPED};
  if (file.kind != EntryKind::file) return failed(ReadFailure::not_regular);
  FileHandle handle;
  if (SystemError error = open_for_reading(file, handle)) return failed(ReadFailure::open_failed, error);

  // Text mode reads to the end without a size to stop at, so a device that
  // took the file's place is refused before the first read.
  FileStamp before = file.stamp;
  bool regular = true;
  SystemError error = 0;
  if (mode == ChecksumMode::text || file.stamp_known != StampKnown::everything) {
    error = look_at_file(handle, before, regular);
    // Found empty at the first look: skipped, as if listed empty.
    if (error == 0 && regular && before.size == 0 && file.stamp_known == StampKnown::nothing) {
      close_file(handle);
      return {CHECKSUM_SKIPPED};
    }
  }
  uint32_t crc = 0;
  if (error == 0 && regular && pieces != nullptr && pieces->read_in_pieces(handle, before, mode, *this, crc)) {
    close_file(handle);
    return {CHECKSUM_OK, crc, before.size, ReadFailure::none, 0, before};
  }
  ChecksumResult result = failed(ReadFailure::kept_changing);
  for (int pass_number = 0; error == 0 && regular && pass_number < 2; ++pass_number) {
    if (pass_number > 0) error = rewind_file(handle);
    Pass pass;
    if (error == 0)
      error = mode == ChecksumMode::text ? read_text(handle, pass) : read_binary(handle, before.size, pass);
    FileStamp after;
    if (error == 0) error = look_at_file(handle, after, regular);
    if (error != 0 || !regular) break;
    if (after == before) {
      uint64_t size = mode == ChecksumMode::text ? after.size : pass.bytes;
      result = size == 0 ? ChecksumResult{CHECKSUM_SKIPPED}
                         : ChecksumResult{CHECKSUM_OK, pass.crc ^ 0xFFFFFFFFu, size, ReadFailure::none, 0, after};
      break;
    }
    before = after;
  }
  close_file(handle);
  if (error != 0) return failed(ReadFailure::read_failed, error);
  if (!regular) return failed(ReadFailure::not_regular);
  return result;
}
