// Reads a file in large blocks and feeds each block to the CRC kernel.
#include "checksum/crc32.h"
#include "checksum/crc_table.h"
#include "platform/platform.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

alignas(64) uint8_t g_read_buffer[READ_BLOCK_SIZE];

}  // namespace

ChecksumResult CrcTable::checksum_file(const std::string& path, uint64_t listed_size, uint32_t flags) const {
  if (flags & FILE_UNREADABLE) return {CHECKSUM_OPEN_FAILED, 0};
  if (listed_size == 0) return {CHECKSUM_SKIPPED, 0};
  if (flags & FILE_NOT_REGULAR) return {CHECKSUM_OPEN_FAILED, 0};
  FileHandle file = open_file_for_reading(path);
  if (file == NO_FILE) return {CHECKSUM_OPEN_FAILED, 0};

  uint32_t crc = 0xFFFFFFFFu;
  int64_t got;
  while ((got = read_file(file, g_read_buffer, READ_BLOCK_SIZE)) > 0) crc = crc32_update(crc, g_read_buffer, got);
  close_file(file);
  // A part of a file has no checksum worth printing.
  if (got < 0) return {CHECKSUM_OPEN_FAILED, 0};
  return {CHECKSUM_OK, crc ^ 0xFFFFFFFFu};
}
