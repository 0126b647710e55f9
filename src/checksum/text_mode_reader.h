// The text-mode view of a file: every CR LF read as LF, a lone CR kept, and the
// data ending for good at the first Ctrl-Z. The view is the same for any block size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// Where a TextModeReader gets its bytes: the two file operations it needs.
struct ByteSource {
  void* context;
  /// Reads up to `size` bytes at the current position: the count, 0 at the end, -1 on failure.
  int64_t (*read)(void* context, uint8_t* buffer, size_t size);
  /// Moves the current position back by one byte; false on failure.
  bool (*step_back)(void* context);
};

/// What next_byte gives once the view has ended.
constexpr int TEXT_NO_BYTE = -1;

class TextModeReader {
 public:
  /// Reads `source` from its current position in blocks of `buffer.size()` bytes,
  /// translating each block in place in `buffer`, which must outlive the reader.
  /// An empty buffer makes it read one byte at a time; the view is the same.
  TextModeReader(ByteSource source, std::span<uint8_t> buffer);
  TextModeReader(const TextModeReader&) = delete;
  TextModeReader& operator=(const TextModeReader&) = delete;

  /// The next byte of the view (0 to 255), or TEXT_NO_BYTE when the view has ended:
  /// at the end of the data, after a Ctrl-Z or after a failed block read. Once it
  /// has given TEXT_NO_BYTE it always does, and the source gets no further request.
  int next_byte() {
    if (index_ == count_ && !refill()) return TEXT_NO_BYTE;
    return buffer_[index_++];
  }

  /// The view bytes of the current block not yet handed out or, when none are
  /// left, all those of the next block; empty when the view has ended (as for
  /// next_byte). The bytes stay valid until the next call of either operation.
  std::span<const uint8_t> next_block() {
    if (index_ == count_ && !refill()) return {};
    std::span<const uint8_t> rest(buffer_ + index_, count_ - index_);
    index_ = count_;
    return rest;
  }

  /// True once a read request or a step back has failed. A failed block read
  /// ends the view; a failed look-ahead reads as the end of the data for its CR;
  /// a failed step back ends the view after the block it happened in.
  bool failed() const { return failed_; }

 private:
  /// Makes the next block current; false, and ended for good, when it has no byte.
  bool refill();
  /// Reads and translates one block; the number of view bytes at the front of
  /// the buffer, 0 at the end of the view.
  size_t read_block();
  /// Looks one byte past a CR that ends a block: the byte that CR stands for
  /// (LF or CR), or -1 for none, when the LF it pairs with begins the next block.
  int resolve_final_cr(bool cr_alone_in_block);

  ByteSource source_;
  uint8_t* buffer_;
  size_t block_size_;
  uint8_t one_byte_ = 0;
  size_t count_ = 0;
  size_t index_ = 0;
  bool ctrl_z_ = false;   // the first Ctrl-Z has been read: no further request
  bool stopped_ = false;  // the position could not be stepped back: no further request
  bool ended_ = false;
  bool failed_ = false;
};

/// Advances `crc` over all that `reader` delivers, each LF as CR LF, a byte at
/// a time through the reference table: the plain definition that
/// crc32_update_text is checked against. Returns false, leaving `crc` at the
/// bytes delivered, when a read request failed.
bool crc32_text_view(TextModeReader& reader, uint32_t& crc);
