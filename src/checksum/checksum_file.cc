// Reads a file in large blocks and feeds each block to the CRC kernel: the raw
// bytes in binary mode, the text-mode view with LF counted as CR LF in ASCII mode.
#include <cstring>

#include "checksum/ascii_crc.h"
#include "checksum/crc32.h"
#include "checksum/crc_table.h"
#include "cli/options.h"
#include "platform/platform.h"

namespace {

constexpr size_t READ_BLOCK_SIZE = 256 * 1024;

alignas(64) uint8_t g_read_buffer[READ_BLOCK_SIZE];

void update_crc(void* crc, const uint8_t* bytes, size_t size) {
  *static_cast<uint32_t*>(crc) = crc32_update(*static_cast<uint32_t*>(crc), bytes, size);
}

// False when a read request failed.
bool crc_raw_bytes(FileHandle file, uint64_t listed_size, uint32_t& crc) {
  return read_to_end(file, listed_size, g_read_buffer, READ_BLOCK_SIZE, update_crc, &crc) >= 0;
}

// The file's bytes up to the first Ctrl-Z, each LF that does not follow a CR
// counted as CR LF: the text-mode view with its LFs counted as CR LF, taken in
// one pass with no translation in place. Nothing is read after the Ctrl-Z.
bool crc_text_view(FileHandle file, uint32_t& crc) {
  // The open does not check the kind of file; a device that took the file's
  // place would never end.
  if (!is_regular_file(file)) return false;
  bool after_cr = false;
  int64_t got;
  while ((got = read_file(file, g_read_buffer, READ_BLOCK_SIZE)) > 0) {
    const void* ctrl_z = memchr(g_read_buffer, 0x1A, static_cast<size_t>(got));
    size_t size = ctrl_z ? static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - g_read_buffer) : got;
    crc = crc32_update_text(crc, g_read_buffer, size, after_cr);
    if (ctrl_z) return true;
  }
  return got == 0;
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
