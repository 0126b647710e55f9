// Reads a file in large blocks and feeds each block to the CRC kernel: the raw
// bytes in binary mode, the text-mode view with LF counted as CR LF in ASCII mode.
#include "checksum/ascii_crc.h"
#include "checksum/crc32.h"
#include "checksum/crc_table.h"
#include "checksum/text_mode_reader.h"
#include "cli/options.h"
#include "platform/platform.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

alignas(64) uint8_t g_read_buffer[READ_BLOCK_SIZE];

void update_crc(void* crc, const uint8_t* bytes, size_t size) {
  *static_cast<uint32_t*>(crc) = crc32_update(*static_cast<uint32_t*>(crc), bytes, size);
}

int64_t read_from_file(void* context, uint8_t* buffer, size_t size) {
  return read_file(*static_cast<FileHandle*>(context), buffer, size);
}

bool step_back_in_file(void* context) { return step_back_one_byte(*static_cast<FileHandle*>(context)); }

// False when a read request failed.
bool crc_raw_bytes(FileHandle file, uint64_t listed_size, uint32_t& crc) {
  return read_to_end(file, listed_size, g_read_buffer, READ_BLOCK_SIZE, update_crc, &crc) >= 0;
}

bool crc_text_view(FileHandle file, uint32_t& crc) {
  // The open does not check the kind of file; a device that took the file's
  // place would never end.
  if (!is_regular_file(file)) return false;
  TextModeReader reader({&file, read_from_file, step_back_in_file}, g_read_buffer);
  return crc32_text_view(reader, crc);
}

}  // namespace

ChecksumResult CrcTable::checksum_file(const std::string& path, uint64_t listed_size, uint32_t flags) const {
  if (flags & FILE_UNREADABLE) return {CHECKSUM_OPEN_FAILED, 0};
  if (listed_size == 0) return {CHECKSUM_SKIPPED, 0};
  if (flags & FILE_NOT_REGULAR) return {CHECKSUM_OPEN_FAILED, 0};
  FileHandle file = open_file_for_reading(path);
  if (file == NO_FILE) return {CHECKSUM_OPEN_FAILED, 0};

  uint32_t crc = 0xFFFFFFFFu;
  bool complete = (flags & OPT_ASCII) ? crc_text_view(file, crc) : crc_raw_bytes(file, listed_size, crc);
  close_file(file);
  // A part of a file has no checksum worth printing.
  if (!complete) return {CHECKSUM_OPEN_FAILED, 0};
  return {CHECKSUM_OK, crc ^ 0xFFFFFFFFu};
}
