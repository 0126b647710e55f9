// The whole text of the --merge refusals whose endings no run of verlix in
// the other tests pins: those the fake-system tests tell by their start.
#include "format/merge_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MergeLines, WordEachRefusalInFull) {
  const struct {
    std::string refusal;
    std::string text;
  } cases[] = {
      {empty_part_refusal("p1"), "p1: is empty: not a listing"},
      {unreadable_part_refusal("p1", "Is a directory"), "p1: can't be read: Is a directory"},
      {too_long_part_line_refusal("p1", 3), "p1:3: line longer than 262144 bytes; the list is read no further"},
      {unended_part_refusal("p1"), "p1: its last line has no line end: the part is cut short"},
      {foreign_line_refusal("p1", 4), "p1: line 4 is not a line verlix writes: not a part as verlix wrote it"},
      {unsorted_line_refusal("p1", 5), "p1: line 5 is out of the sorted order: not a sorted part as verlix wrote it"},
      {closing_tally_refusal("p1", {.index = 1, .count = 3, .lines = 8, .crc = 0x52385d73}, 7, 0x0ac6e947),
       "p1: its closing line tells 8 lines of CRC-32 52385d73 before it, but they are 7 lines of CRC-32 0ac6e947: "
       "the part was changed or cut"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.text);
}

}  // namespace
