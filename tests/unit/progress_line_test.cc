// The status line of --progress as composed for a terminal of a given width:
// cut by display columns, never inside a character.
#include "format/progress_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, FitsTheWidthInDisplayColumns) {
  // "1 files, 0 B, 0 B/s  " takes 21 columns; with 30 the path gets 8, the last column left free.
  const std::string figures = "1 files, 0 B, 0 B/s  ";
  const struct {
    const char* path;
    unsigned width;
    std::string line;
  } cases[] = {
      {"/abcdefghij", 30, figures + "/abcdefg"},
      {"/abc", 30, figures + "/abc"},
      // Wide characters take two columns; one that would straddle the edge is left out.
      {"/日本語のファイル", 30, figures + "/日本語"},
      {"/日本語のファイル", 31, figures + "/日本語の"},
      {"/ａｂｃｄｅ", 30, figures + "/ａｂｃ"},  // fullwidth forms
      {"/한국어파일", 30, figures + "/한국어"},
      // Combining marks take none and stay with their letter.
      {"/e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "x",
       30, figures + "/e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81"},
      // Bytes of no valid sequence are one column each.
      {"/\xff\xfe\xc3(\xe2\x82(xyz", 30, figures + "/\xff\xfe\xc3(\xe2\x82("},
      // Cut inside the figures.
      {"/x", 10, "1 files, "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLine::compose(1, 0, 1.0, c.path, c.width), c.line) << c.path << " in " << c.width;
}

}  // namespace
