#include "checksum/ascii_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "checksum/crc_table.h"
#include "checksum/text_mode_reader.h"
#include "fake_byte_source.h"

namespace {

// The text-mode checksum of `bytes`, read in blocks of `block_size`; false when a read failed.
bool ascii_crc(FakeByteSource& fake, size_t block_size, uint32_t& crc) {
  std::vector<uint8_t> buffer(block_size);
  TextModeReader reader(fake.source(), buffer);
  crc = 0xFFFFFFFFu;
  bool complete = crc32_text_view(reader, crc);
  crc ^= 0xFFFFFFFFu;
  return complete;
}

uint32_t ascii_crc(const std::string& bytes, size_t block_size = 512) {
  FakeByteSource fake{bytes};
  uint32_t crc;
  EXPECT_TRUE(ascii_crc(fake, block_size, crc));
  return crc;
}

uint32_t binary_crc(const std::string& bytes) {
  return crc32_update(0xFFFFFFFFu, bytes.data(), bytes.size()) ^ 0xFFFFFFFFu;
}

TEST(AsciiCrc, CountsEveryLineEndAsCrLf) {
  EXPECT_EQ(ascii_crc("a\nb\n"), 0xFB6FD194u);
  EXPECT_EQ(ascii_crc("a\r\nb\r\n"), 0xFB6FD194u);
  EXPECT_EQ(binary_crc("a\nb\n"), 0x18572A97u);
  EXPECT_EQ(ascii_crc("a"), 0xE8B7BE43u);
  // A lone CR counts once, and nothing after a Ctrl-Z counts.
  EXPECT_EQ(ascii_crc("a\rb"), binary_crc("a\rb"));
  EXPECT_EQ(ascii_crc("a\nb\x1a\ncd"), binary_crc("a\r\nb"));
  EXPECT_EQ(ascii_crc("\x1a"), 0u);
}

TEST(AsciiCrc, GivesTheSameChecksumForLfAndCrLfForms) {
  std::mt19937 random(4);
  std::uniform_int_distribution<int> line_length(0, 120), byte(0, 255);
  for (int round = 0; round < 50; ++round) {
    std::string lf_form, crlf_form;
    for (auto lines = random() % 40; lines > 0; --lines) {
      std::string line;
      for (int n = line_length(random); n > 0; --n) {
        char c = static_cast<char>(byte(random));
        if (c != '\r' && c != '\n' && c != '\x1a') line += c;
      }
      lf_form += line + "\n";
      crlf_form += line + "\r\n";
    }
    size_t block_size = 1 + random() % 700;
    EXPECT_EQ(ascii_crc(lf_form, block_size), binary_crc(crlf_form)) << round;
    EXPECT_EQ(ascii_crc(crlf_form, block_size), binary_crc(crlf_form)) << round;
  }
}

TEST(AsciiCrc, ExpandsLikeTheByteAtATimeReference) {
  std::mt19937 random(7);
  for (uint32_t round = 0; round < 200; ++round) {
    // Long enough to cross the staging piece, with LF density from none to most
    // bytes and CRs before some of them.
    std::vector<uint8_t> bytes(random() % 20000);
    auto lf_share = random() % 101, cr_share = random() % 101;
    for (uint8_t& b : bytes) b = (random() % 100 < lf_share) ? 0x0A : static_cast<uint8_t>(random());
    for (size_t i = 1; i < bytes.size(); ++i)
      if (bytes[i] == 0x0A && random() % 100 < cr_share) bytes[i - 1] = 0x0D;
    size_t offset = bytes.empty() ? 0 : random() % bytes.size();
    uint32_t reference = 0x12345678u + round;
    for (size_t i = offset; i < bytes.size(); ++i) {
      if (bytes[i] == 0x0A && (i == offset || bytes[i - 1] != 0x0D)) reference = CRC_TABLE.update(reference, 0x0D);
      reference = CRC_TABLE.update(reference, bytes[i]);
    }
    bool after_cr = false;
    EXPECT_EQ(crc32_update_text(0x12345678u + round, bytes.data() + offset, bytes.size() - offset, after_cr), reference)
        << round;
  }
}

TEST(AsciiCrc, TakesTheFileBytesAsTheViewCountsThem) {
  // The one-pass form over raw bytes in pieces of any size against the reader's
  // view, on bytes dense in CR, LF and the pairs they make.
  std::mt19937 random(11);
  const uint8_t alphabet[] = {0x0D, 0x0A, 'a', 0x0D, 0x0A, 0xFF, 0x00};
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 40000, '\0');
    auto plain_share = random() % 101;
    for (char& c : bytes)
      c = static_cast<char>(random() % 100 < plain_share ? random() : alphabet[random() % sizeof alphabet]);
    // As checksum_file does, the bytes stop at the first Ctrl-Z.
    const size_t counted = std::min(bytes.find('\x1a'), bytes.size());
    uint32_t crc = 0xFFFFFFFFu;
    bool after_cr = false;
    for (size_t at = 0; at < counted;) {
      size_t piece = std::min<size_t>(counted - at, 1 + random() % (round % 2 ? 40 : 20000));
      crc = crc32_update_text(crc, reinterpret_cast<const uint8_t*>(bytes.data()) + at, piece, after_cr);
      at += piece;
    }
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, ascii_crc(bytes, 1 + random() % 1000)) << round;
  }
}

TEST(AsciiCrc, ReportsAFailedRead) {
  for (int failing : {1, 2, 3}) {
    FakeByteSource fake{std::string(511, 'x') + "\r\n" + std::string(600, 'y'), 0, 0, failing};
    uint32_t crc;
    EXPECT_FALSE(ascii_crc(fake, 512, crc)) << failing;
  }
}

}  // namespace
