/*
 * Splits a walk among shards without any exchange between them: the CRC of a file's folded
 * relative path, modulo the shard count, names the one index that takes it.
 */
#include "modes/shard.h"

#include <algorithm>

#include "checksum/crc32.h"
#include "support/ascii_case.h"
#include "support/path.h"

uint32_t shard_key(std::string_view relative_path, PathStyle style) {
  // Folded in blocks, so a key costs no allocation.
  char block[256];
  uint32_t crc = 0xFFFFFFFFu;
  while (!relative_path.empty()) {
    const size_t size = std::min(relative_path.size(), sizeof block);
    for (size_t i = 0; i < size; ++i) {
      const char c = relative_path[i];
      block[i] = is_separator(c, style) ? '/' : ascii_lower(c);
    }
    // The running CRC carries over, so a 300-byte path taken as 256 and 44 bytes gets the key of
    // the whole.
    crc = crc32_update(crc, block, size);
    relative_path.remove_prefix(size);
  }
  return ~crc;
}

// A count of 0 or 1 holds everything, which also keeps the modulo from dividing by zero.
bool Shard::holds(std::string_view relative_path, PathStyle style) const {
  return count <= 1 || shard_key(relative_path, style) % count == index;
}

bool ShardFilter::take_file(const FileRecord& record) {
  relative_.assign(record.directory_path.substr(record.start_length));
  relative_.append(record.name);
  // Another shard's file returns true, since false would report a failure.
  return !shard_.holds(relative_, style_) || consumer_.take_file(record);
}

bool ShardFilter::directory_missing(std::string_view directory, SystemError error) {
  return !shard_.prints_messages() || consumer_.directory_missing(directory, error);
}

bool ShardFilter::nothing_matches(std::string_view pattern, std::string_view directory) {
  return !shard_.prints_messages() || consumer_.nothing_matches(pattern, directory);
}
