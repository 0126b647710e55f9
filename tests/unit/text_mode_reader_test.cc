/*
 * Checks the text view of a byte stream, in which CR LF becomes LF, a lone CR stays and the byte
 * 0x1a ends the text. A fake source hands out the bytes, counts the requests made to it and can be
 * told to fail. Each reader is drained by bytes or by blocks, and the result is compared with a
 * table or with a plain byte-by-byte definition. The later tests pin down how many requests are
 * made and what is left of the view when a read, a look-ahead or a step back fails.
 */
#include "checksum/text_mode_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fake_byte_source.h"

namespace {

// Drains a reader byte by byte, and checks that it stays ended without asking the source again.
std::string view_by_bytes(FakeByteSource& fake, size_t block_size) {
  std::vector<uint8_t> buffer(block_size);
  TextModeReader reader(fake.source(), buffer);
  std::string view;
  for (int byte; (byte = reader.next_byte()) != TEXT_NO_BYTE;) view += static_cast<char>(byte);
  // Taken after the end was reported, so that the two further calls can be shown to leave the
  // count alone.
  int requests = fake.requests;
  EXPECT_EQ(reader.next_byte(), TEXT_NO_BYTE);
  EXPECT_TRUE(reader.next_block().empty());
  EXPECT_EQ(fake.requests, requests) << "a request after the end";
  return view;
}

std::string view_by_blocks(FakeByteSource& fake, size_t block_size) {
  std::vector<uint8_t> buffer(block_size);
  TextModeReader reader(fake.source(), buffer);
  std::string view;
  // An empty block is the only sign of the end, so a reader that gave one midway would cut the
  // view short here.
  for (std::span<const uint8_t> block; !(block = reader.next_block()).empty();) view.append(block.begin(), block.end());
  return view;
}

std::string text(const std::string& start, size_t repeat, const std::string& end) {
  std::string joined;
  for (size_t i = 0; i < repeat; ++i) joined += start;
  return joined + end;
}

TEST(TextModeReader, GivesTheSameViewForEveryBlockSize) {
  const std::string a511 = std::string(511, 'A');
  const struct {
    std::string bytes;
    std::string view;
  } cases[] = {
      {"", ""},
      {"\x1a", ""},
      {"A\x1a"
       "B",
       "A"},
      {text("0123456789", 100, "\x1aZZ"), text("0123456789", 100, "")},
      {"A\r\nB", "A\nB"},
      {"A\nB", "A\nB"},
      {"A\rB", "A\rB"},
      {"AB\r", "AB\r"},
      {"\r", "\r"},
      {"\r\n", "\n"},
      {"\r\r\n", "\r\n"},
      {"\r\n\n", "\n\n"},
      {"\r\x1a", "\r"},
      {"\r\x1a\n", "\r"},
      {a511 + "\r\nZ", a511 + "\nZ"},
      {a511 + "\rX", a511 + "\rX"},
      {a511 + "\r", a511 + "\r"},
      {text("\r\n", 300, "\r\r"), text("\n", 300, "\r\r")},
      {std::string("\x00\xff\xff\x00", 4), std::string("\x00\xff\xff\x00", 4)},
  };
  for (const auto& c : cases) {
    // The sizes move the block's edge across the pair in the cases with 511 letters: a block of
    // 511 ends before the CR, 512 between CR and LF, and 513 after the LF. A size of 1 splits
    // every pair, and 0 hands the reader an empty buffer, which must not change the view either.
    for (size_t block_size : {0u, 1u, 2u, 511u, 512u, 513u}) {
      // Draining uses a source up, so each way of reading gets its own.
      FakeByteSource by_bytes{c.bytes}, by_blocks{c.bytes};
      EXPECT_EQ(view_by_bytes(by_bytes, block_size), c.view) << testing::PrintToString(c.bytes) << " " << block_size;
      EXPECT_EQ(view_by_blocks(by_blocks, block_size), c.view) << testing::PrintToString(c.bytes) << " " << block_size;
    }
  }
}

// The view by its definition, a byte at a time over the whole file.
std::string defined_view(const std::string& bytes) {
  std::string view;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    // Only a CR directly before an LF is dropped: in CR CR LF the first CR stays and the second
    // joins the LF, which leaves CR LF. The result is not folded again.
    bool pair = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    view += pair ? '\n' : bytes[i];
    // Steps over the LF that was already written for the pair.
    i += pair;
  }
  return view;
}

TEST(TextModeReader, MatchesTheDefinitionOnRandomText) {
  std::mt19937 random(3);
  // CR and LF are repeated to make pairs and runs of CR frequent. The modulus of 7 below leaves
  // out the terminating NUL.
  const char alphabet[] = "ab\r\r\r\n\n";
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    for (auto n = random() % 3000; n > 0; --n) bytes += alphabet[random() % 7];
    // The added 1 lets the mark also land behind the last byte.
    if (random() % 4 == 0) bytes.insert(random() % (bytes.size() + 1), 1, '\x1a');
    size_t block_size = 1 + random() % 600;
    FakeByteSource by_bytes{bytes}, by_blocks{bytes};
    EXPECT_EQ(view_by_bytes(by_bytes, block_size), defined_view(bytes)) << round;
    EXPECT_EQ(view_by_blocks(by_blocks, block_size), defined_view(bytes)) << round;
  }
}

TEST(TextModeReader, AsksNothingAfterCtrlZOrTheEnd) {
  const struct {
    std::string bytes;
    // A short read is not taken as the end: 600 bytes need requests for 512, for 88 and for the
    // empty read. In the last case the CR closes the first block, so a look-ahead follows, then
    // the read of the LF and the empty one.
    int requests;  // with 512-byte blocks
  } cases[] = {
      {"", 1},
      {"A\x1a"
       "B",
       1},
      {std::string(1000, 'x') + "\x1a" + std::string(600, 'y'), 2},
      {std::string(600, 'x'), 3},
      // The look-ahead is one more request.
      {std::string(511, 'x') + "\r\n", 4},
  };
  for (const auto& c : cases) {
    FakeByteSource fake{c.bytes};
    view_by_bytes(fake, 512);
    EXPECT_EQ(fake.requests, c.requests) << c.bytes.size();
  }
}

TEST(TextModeReader, EndsAtAFailedBlockRead) {
  // The last value makes the second request fail, which here is the read of the second block.
  FakeByteSource fake{std::string(1000, 'x'), 0, 0, 2};
  std::vector<uint8_t> buffer(512);
  TextModeReader reader(fake.source(), buffer);
  EXPECT_EQ(reader.next_block().size(), 512u);
  EXPECT_FALSE(reader.failed());
  EXPECT_TRUE(reader.next_block().empty());
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.next_byte(), TEXT_NO_BYTE);
  // The call after the failure did not ask the source again.
  EXPECT_EQ(fake.requests, 2);
}

TEST(TextModeReader, TakesAFailedLookAheadAsTheEndForThatCr) {
  const std::string a511 = std::string(511, 'A');
  // The second request is now the look-ahead behind the CR. With no LF known to follow, the CR is
  // given as it is, and the LF then comes with the next block, so the pair stays unfolded.
  FakeByteSource fake{a511 + "\r\nZ", 0, 0, 2};
  std::vector<uint8_t> buffer(512);
  TextModeReader reader(fake.source(), buffer);
  std::string view;
  for (int byte; (byte = reader.next_byte()) != TEXT_NO_BYTE;) view += static_cast<char>(byte);
  // The next block read goes on from the LF.
  EXPECT_EQ(view, a511 + "\r\nZ");
  // The failure stays on record although reading went on to the end of the bytes.
  EXPECT_TRUE(reader.failed());
}

TEST(TextModeReader, EndsAfterTheBlockWhenItCannotStepBack) {
  const std::string a511 = std::string(511, 'A');
  for (const std::string tail : {"\nZ", "XZ"}) {
    FakeByteSource fake{a511 + "\r" + tail};
    fake.fail_step_back = true;
    // The look-ahead still decides the CR, but its byte cannot be given back, so going on would
    // lose it. The view therefore ends with the first block, and neither X nor Z appears.
    EXPECT_EQ(view_by_bytes(fake, 512), a511 + (tail[0] == '\n' ? "\n" : "\r"));
    EXPECT_EQ(fake.requests, 2);
  }
}

}  // namespace
