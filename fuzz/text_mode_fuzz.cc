// Fuzzes TextModeReader against a plain model of the text-mode view, with
// the block size, short reads from the source and the mix of next_byte and
// next_block calls all taken from the input: the view must come out the same,
// byte for byte, and the reader must never read past a Ctrl-Z. The one-pass
// ASCII checksum over the raw bytes, in pieces as the short reads cut them,
// must equal the CRC of the model's view with each LF counted as CR LF.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "checksum/ascii_crc.h"
#include "checksum/crc_table.h"
#include "checksum/text_mode_reader.h"

namespace {

// The number held little-endian in `count` bytes at `bytes`.
uint32_t little_endian(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// The view by its rules: a Ctrl-Z ends it, CR LF gives LF, any other byte
// (a CR before anything but LF included) gives itself.
std::string reference_view(const std::string& data) {
  std::string view;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\x1a') break;
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      view += '\n';
      ++i;
    } else {
      view += data[i];
    }
  }
  return view;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// A file in memory whose reads may return fewer bytes than asked for.
struct Source {
  const std::string& data;
  size_t position = 0;
  uint32_t short_reads;  // a bit pattern: set bits make a read short
  int reads = 0;

  static int64_t read(void* context, uint8_t* buffer, size_t size) {
    Source& self = *static_cast<Source*>(context);
    // A Ctrl-Z handed out and not stepped back over ends all reading.
    size_t ctrl_z = self.data.find('\x1a');
    require(ctrl_z == std::string::npos || self.position <= ctrl_z, "a read past the Ctrl-Z");
    size_t available = self.data.size() - self.position;
    size_t got = std::min(size, available);
    if (got > 1 && (self.short_reads >> (self.reads++ % 32) & 1)) got = 1 + got / 2;
    std::copy_n(self.data.data() + self.position, got, buffer);
    self.position += got;
    return static_cast<int64_t>(got);
  }

  static bool step_back(void* context) {
    Source& self = *static_cast<Source*>(context);
    require(self.position > 0, "step back before the first byte");
    --self.position;
    return true;
  }
};

}  // namespace

// Input: two bytes of block size (0 reads byte by byte), four bytes of short
// read pattern, four bytes choosing next_byte or next_block, then the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 10) return 0;
  size_t block_size = little_endian(input, 2) % 1100;
  uint32_t short_reads = little_endian(input + 2, 4);
  uint32_t calls = little_endian(input + 6, 4);
  const std::string data(reinterpret_cast<const char*>(input + 10), size - 10);

  Source source{data, 0, short_reads};
  std::vector<uint8_t> buffer(block_size);
  TextModeReader reader({&source, Source::read, Source::step_back}, buffer);
  std::string view;
  for (int call = 0;; ++call) {
    if (calls >> (call % 32) & 1) {
      std::span<const uint8_t> block = reader.next_block();
      if (block.empty()) break;
      view.append(block.begin(), block.end());
    } else {
      int byte = reader.next_byte();
      if (byte == TEXT_NO_BYTE) break;
      view += static_cast<char>(byte);
    }
    require(view.size() <= data.size(), "the view is longer than the data");
  }
  int reads_at_end = source.reads;
  require(reader.next_byte() == TEXT_NO_BYTE && reader.next_block().empty(), "the view went on after it ended");
  require(source.reads == reads_at_end, "a read after the view ended");
  require(!reader.failed(), "failed without a failing source");
  require(view == reference_view(data), "the view differs from the model");

  uint32_t expected = 0xFFFFFFFFu;
  for (char c : view) {
    if (c == '\n') expected = CRC_TABLE.update(expected, '\r');
    expected = CRC_TABLE.update(expected, static_cast<uint8_t>(c));
  }
  const size_t counted = std::min(data.find('\x1a'), data.size());
  uint32_t crc = 0xFFFFFFFFu;
  bool after_cr = false;
  for (size_t at = 0, piece = 0; at < counted; at += piece, short_reads = short_reads >> 3 | short_reads << 29) {
    piece = std::min<size_t>(counted - at, 1 + (short_reads & 7) * 5000);
    crc = crc32_update_text(crc, reinterpret_cast<const uint8_t*>(data.data()) + at, piece, after_cr);
  }
  require(crc == expected, "the one-pass ASCII checksum differs from the view's");
  return 0;
}
