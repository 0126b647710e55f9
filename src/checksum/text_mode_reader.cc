// Block reading and in-place translation for the text-mode view. The block is
// scanned with memchr for Ctrl-Z and the first CR, then sixteen bytes at a time.
#include "checksum/text_mode_reader.h"

#include <bit>
#include <cstring>

#include "checksum/byte_scan.h"
#include "checksum/crc_table.h"

namespace {

constexpr uint8_t TEXT_CR = 0x0D;
constexpr uint8_t TEXT_LF = 0x0A;
constexpr uint8_t TEXT_CTRL_Z = 0x1A;

}  // namespace

TextModeReader::TextModeReader(ByteSource source, std::span<uint8_t> buffer)
    : source_(source), buffer_(buffer.data()), block_size_(buffer.size()) {
  if (block_size_ == 0) {
    buffer_ = &one_byte_;
    block_size_ = 1;
  }
}

bool TextModeReader::refill() {
  if (ended_) return false;
  count_ = read_block();
  index_ = 0;
  if (count_ == 0) ended_ = true;
  return count_ != 0;
}

size_t TextModeReader::read_block() {
  if (ctrl_z_ || stopped_) return 0;
  int64_t got = source_.read(source_.context, buffer_, block_size_);
  if (got <= 0) {
    if (got < 0) failed_ = true;
    return 0;
  }
  // A local copy, so that stores into the block need not reload the member.
  uint8_t* const data = buffer_;
  const size_t received = static_cast<size_t>(got);
  size_t end = received;
  if (const void* ctrl_z = memchr(data, TEXT_CTRL_Z, received)) {
    ctrl_z_ = true;
    end = static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - data);
  }

  // Text with LF line ends has no CR: one scan, and nothing moves.
  const void* first_cr = memchr(data, TEXT_CR, end);
  if (first_cr == nullptr) return end;

  // w never passes r: each step writes at most one byte per byte it consumes.
  size_t r = static_cast<size_t>(static_cast<const uint8_t*>(first_cr) - data), w = r;
  // Sixteen bytes at a time while a CR among them is sure to have its next byte in the block.
  while (r + SCAN_WIDTH < end) {
    uint32_t cr = match_mask16(data + r, TEXT_CR);
    if (cr == 0) {
      if (w != r) memmove(data + w, data + r, SCAN_WIDTH);
      r += SCAN_WIDTH;
      w += SCAN_WIDTH;
      continue;
    }
    size_t at = static_cast<size_t>(std::countr_zero(cr));
    // The bytes before the CR. Copying all sixteen is safe once the copy lands
    // wholly on consumed bytes, so that the bytes after the CR stay as read.
    if (r - w >= SCAN_WIDTH) {
      memmove(data + w, data + r, SCAN_WIDTH);
    } else if (w != r) {
      // The first few pairs of a block: r is still close behind w.
      memmove(data + w, data + r, at);
    }
    w += at;
    r += at;
    bool pair = data[r + 1] == TEXT_LF;
    data[w++] = pair ? TEXT_LF : TEXT_CR;
    r += pair ? 2 : 1;
  }
  for (; r < end; ++r) {
    uint8_t b = data[r];
    if (b != TEXT_CR) {
      data[w++] = b;
    } else if (r + 1 < end) {
      bool pair = data[r + 1] == TEXT_LF;
      data[w++] = pair ? TEXT_LF : TEXT_CR;
      r += pair;
    } else if (end < received) {
      // The byte after this CR is the Ctrl-Z.
      data[w++] = TEXT_CR;
    } else {
      int stands_for = resolve_final_cr(w == 0);
      if (stands_for >= 0) data[w++] = static_cast<uint8_t>(stands_for);
    }
  }
  return w;
}

int TextModeReader::resolve_final_cr(bool cr_alone_in_block) {
  uint8_t next;
  int64_t got = source_.read(source_.context, &next, 1);
  if (got <= 0) {
    // A failed look-ahead reads as the end of the data for this CR only.
    if (got < 0) failed_ = true;
    return TEXT_CR;
  }
  // A block that held only this CR must still yield a byte, or the view would
  // end: it folds the pair itself and keeps the LF consumed.
  if (next == TEXT_LF && cr_alone_in_block) return TEXT_LF;
  if (!source_.step_back(source_.context)) {
    // The look-ahead byte is lost; end the view after this block.
    failed_ = true;
    stopped_ = true;
    return next == TEXT_LF ? TEXT_LF : TEXT_CR;
  }
  // The LF that now begins the next block stands for the pair.
  return next == TEXT_LF ? -1 : TEXT_CR;
}

bool crc32_text_view(TextModeReader& reader, uint32_t& crc) {
  for (int byte; (byte = reader.next_byte()) != TEXT_NO_BYTE;) {
    if (byte == 0x0A) crc = CRC_TABLE.update(crc, 0x0D);
    crc = CRC_TABLE.update(crc, static_cast<uint8_t>(byte));
  }
  return !reader.failed();
}
