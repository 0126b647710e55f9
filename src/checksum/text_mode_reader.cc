// Block reading and in-place translation for the text-mode view. The block is
// scanned with memchr for Ctrl-Z and CR, so runs without either move at memory speed.
#include "checksum/text_mode_reader.h"

#include <cstring>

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
  const size_t received = static_cast<size_t>(got);
  size_t end = received;
  if (const void* ctrl_z = memchr(buffer_, TEXT_CTRL_Z, received)) {
    ctrl_z_ = true;
    end = static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - buffer_);
  }

  // w never passes r: each step writes at most one byte per byte it consumes.
  size_t r = 0, w = 0;
  while (r < end) {
    const void* found = memchr(buffer_ + r, TEXT_CR, end - r);
    size_t cr = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - buffer_) : end;
    if (w != r) memmove(buffer_ + w, buffer_ + r, cr - r);
    w += cr - r;
    r = cr;
    if (r == end) break;
    if (r + 1 < end) {
      bool pair = buffer_[r + 1] == TEXT_LF;
      buffer_[w++] = pair ? TEXT_LF : TEXT_CR;
      r += pair ? 2 : 1;
    } else if (end < received) {
      // The byte after this CR is the Ctrl-Z.
      buffer_[w++] = TEXT_CR;
      r += 1;
    } else {
      r += 1;
      int stands_for = resolve_final_cr(w == 0);
      if (stands_for >= 0) buffer_[w++] = static_cast<uint8_t>(stands_for);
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
