// Reads a file in large blocks and feeds each block to the CRC kernel.
#include "checksum/crc32.h"
#include "checksum/crc_table.h"
#include "platform/platform.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

alignas(64) uint8_t g_read_buffer[READ_BLOCK_SIZE];

void update_crc(void* crc, const uint8_t* bytes, size_t size) {
  *static_cast<uint32_t*>(crc) = crc32_update(*static_cast<uint32_t*>(crc), bytes, size);
}

}  // namespace

ChecksumResult CrcTable::checksum_file(const std::string& path, uint64_t listed_size, uint32_t flags) const {
  if (listed_size == 0) return {CHECKSUM_SKIPPED, 0};
  if (flags & FILE_NOT_REGULAR) return {CHECKSUM_OPEN_FAILED, 0};
  FileHandle file = open_file_for_reading(path);
  if (file == NO_FILE) return {CHECKSUM_OPEN_FAILED, 0};

  uint32_t crc = 0xFFFFFFFFu;
  int64_t got = read_to_end(file, listed_size, g_read_buffer, READ_BLOCK_SIZE, update_crc, &crc);
  close_file(file);
  // A part of a file has no checksum worth printing.
  if (got < 0) return {CHECKSUM_OPEN_FAILED, 0};
  return {CHECKSUM_OK, crc ^ 0xFFFFFFFFu};
}
