// A pass over a file cut into pieces of any size and joined gives what one
// sequential read gives, in both modes, at edges between CR and LF and past a
// Ctrl-Z; pieces that came up short make no whole.
#include "checksum/file_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checksum/checksum_file.h"
#include "fixture.h"

namespace {

// Ctrl-Z is the last of the eight entries, so drawing from seven leaves it out. Listing CR and LF
// twice makes about half of the bytes line ends, and many piece edges fall between a CR and its
// LF.
std::string random_text(std::mt19937& random, size_t size, bool with_ctrl_z) {
  const char alphabet[] = {'\r', '\n', 'a', '\r', '\n', '\xff', '\0', '\x1a'};
  std::string text(size, '\0');
  for (char& c : text) c = alphabet[random() % (with_ctrl_z ? 8 : 7)];
  return text;
}

TEST(FilePieces, JoinedPiecesEqualOneSequentialRead) {
  ScratchTree tree;
  std::mt19937 random(3);
  Checksummer checksummer;
  for (int round = 0; round < 60; ++round) {
    const std::string text = random_text(random, 1 + random() % 50000, round % 3 == 0);
    tree.file("f", text);
    FileHandle file;
    ASSERT_EQ(open_file_at_path(tree.path("f"), file), 0);
    for (ChecksumMode mode : {ChecksumMode::binary, ChecksumMode::text}) {
      PassCrc whole;
      // Both modes share one handle, so the text pass has to start again from the beginning after
      // the binary pass has read to the end.
      ASSERT_EQ(rewind_file(file), 0);
      ASSERT_EQ(checksummer.read_whole(file, mode, text.size(), whole), 0);
      const uint64_t piece_size = 1 + random() % (round % 2 ? 16 : 9000);
      // The count is rounded up so that a remainder gets its own piece: 10 bytes in pieces of 4
      // give (10 + 3) / 4 = 3.
      const PiecePlan plan{text.size(), piece_size, static_cast<size_t>((text.size() + piece_size - 1) / piece_size)};
      std::vector<PieceCrc> pieces(plan.count);
      for (size_t piece = 0; piece < plan.count; ++piece)
        ASSERT_EQ(checksummer.read_piece(file, mode, plan, piece, pieces[piece]), 0);
      PassCrc joined;
      ASSERT_TRUE(join_pieces(plan, pieces, joined.crc, joined.bytes)) << round;
      EXPECT_EQ(joined, whole) << round << (mode == ChecksumMode::text ? " text" : " binary");
    }
    close_file(file);
  }
}

// The plan cuts 10 bytes into lengths of 4, 4 and 2. With 3 bytes from the second piece there is a
// hole, and the join fails. If the first piece ended the text, the later ones no longer matter,
// and the join succeeds with 4 bytes counted.
TEST(FilePieces, APieceThatCameUpShortMakesNoWholeUnlessTheTextEndedBeforeIt) {
  const PiecePlan plan{10, 4, 3};
  const auto pieces = [](uint64_t got_of_second, bool first_ends_text) {
    return std::vector<PieceCrc>{
        {0, 4, 4, first_ends_text}, {0, got_of_second, got_of_second, false}, {0, 2, 2, false}};
  };
  uint32_t crc;
  uint64_t counted;
  EXPECT_TRUE(join_pieces(plan, pieces(4, false), crc, counted));
  EXPECT_EQ(counted, 10u);
  EXPECT_FALSE(join_pieces(plan, pieces(3, false), crc, counted));
  EXPECT_TRUE(join_pieces(plan, pieces(3, true), crc, counted));
  EXPECT_EQ(counted, 4u);
}

// A count of 0 means that the file is read in one go, as for 1 GiB with a single reader or 1 MiB
// with eight.
TEST(FilePieces, OnlyLargeFilesWithReadersToSpareAreSplit) {
  EXPECT_EQ(plan_pieces(1 << 30, 1).count, 0u);
  EXPECT_EQ(plan_pieces(1 << 20, 8).count, 0u);
  const PiecePlan plan = plan_pieces((37 << 20) + 5, 8);
  ASSERT_GT(plan.count, 1u);
  // The running sum is also the offset that the next piece must have, so a gap or an overlap shows
  // at the piece where it starts. The 5 odd bytes in the size check that the last length stops at
  // the end of the file.
  uint64_t covered = 0;
  for (size_t piece = 0; piece < plan.count; ++piece) {
    EXPECT_EQ(plan.offset(piece), covered);
    covered += plan.length(piece);
  }
  EXPECT_EQ(covered, plan.size);
}

}  // namespace
