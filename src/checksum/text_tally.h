// The count of lines and the CRC-32 of a text given in pieces: what the line
// that closes a part says of the lines before it, and what the merge finds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "checksum/crc32.h"

class TextTally {
 public:
  void add(std::string_view text) {
    crc_ = crc32_update(crc_, text.data(), text.size());
    lines_ += static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  }

  /// The LFs added.
  uint64_t lines() const { return lines_; }
  uint32_t crc() const { return ~crc_; }

 private:
  uint32_t crc_ = 0xFFFFFFFF;
  uint64_t lines_ = 0;
};
