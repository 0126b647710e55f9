// The pairing of a group of case twins' lines with their files: one to one
// by content, and never a verdict that picks one name over another.
#include <gtest/gtest.h>

#include "modes/case_twins.h"

namespace {

using State = TwinFile::State;
using enum TwinVerdict;

// Verdicts come back in the order of the lines and paired flags in the order of the files, so the
// two lists can differ in length. For lines a and b with file_b alone, the verdicts are failed, ok
// and the single flag is true.
TEST(CaseTwins, PairLinesWithFilesByContentOrSayWhyNot) {
  const TwinLine a{false, 3, 0xa}, b{false, 3, 0xb}, five{false, 5, 0xc}, empty{true, 0, 0};
  // The other_ files set size against content. other_3 has the size of a and b but neither's CRC,
  // so it may be a changed form of either, while other_size has a's CRC at size 4 and must still
  // not pair.
  const TwinFile file_a{State::read, 3, 0xa}, file_b{State::read, 3, 0xb}, file_c{State::read, 5, 0xc},
      other_3{State::read, 3, 0xd}, other_5{State::read, 5, 0xe}, other_size{State::read, 4, 0xa},
      empty_file{State::read, 0, 0}, fifo{State::special, 0, 0}, gone_bad{State::unreadable, 0, 0};
  const struct {
    const char* name;
    std::vector<TwinLine> lines;
    std::vector<TwinFile> files;
    std::vector<TwinVerdict> verdicts;
    std::vector<bool> paired;
  } cases[] = {
      {"unchanged, in any order", {a, b, five}, {file_c, file_b, file_a}, {ok, ok, ok}, {true, true, true}},
      {"two of one content", {a, a}, {file_a, file_a}, {ok, ok}, {true, true}},
      {"an empty file and a FIFO", {empty, empty, a}, {fifo, file_a, empty_file}, {ok, ok, ok}, {true, true, true}},
      {"one changed, its size tells it", {a, five}, {file_a, other_5}, {ok, failed}, {true, false}},
      {"two changed of one size: no size tells them apart",
       {a, b},
       {other_3, other_3},
       {ambiguous, ambiguous},
       {false, false}},
      {"one changed of one size, the other paired", {a, b}, {file_a, other_3}, {ok, failed}, {true, false}},
      {"a size changed", {a, five}, {other_size, file_c}, {failed, ok}, {false, true}},
      {"the same CRC at another size is no pair", {a}, {other_size}, {failed}, {false}},
      {"a twin gone", {a, b}, {file_b}, {failed, ok}, {true}},
      {"a twin added", {a}, {file_b, file_a}, {ok}, {false, true}},
      {"an unreadable file may be either", {a, b}, {gone_bad, other_3}, {ambiguous, ambiguous}, {false, false}},
      {"an unreadable file the one left", {a, five}, {gone_bad, file_c}, {unreadable, ok}, {false, true}},
  };
  for (const auto& c : cases) {
    // A line without an exact match gets a definite verdict only if one explanation is left. Lines
    // a and b against two files like other_3 are both ambiguous, but once file_a takes a, b can
    // only be the changed one and fails.
    const TwinPairing pairing = pair_case_twins(c.lines, c.files);
    EXPECT_EQ(pairing.lines, c.verdicts) << c.name;
    EXPECT_EQ(pairing.file_paired, c.paired) << c.name;
  }
}

}  // namespace
