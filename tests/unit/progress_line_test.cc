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
      {"/e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x", 30,
       figures + "/e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
      // Bytes of no valid sequence are one column each.
      {"/\xff\xfe\xc3(\xe2\x82(xyz", 30, figures + "/\xff\xfe\xc3(\xe2\x82("},
      // Cut inside the figures.
      {"/x", 10, "1 files, "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLine::compose({.files = 1, .seconds = 1.0}, c.path, c.width), c.line)
        << c.path << " in " << c.width;
}

// With a count ahead: what is known while it runs, then what is done of the
// totals and the time left at the rate so far.
TEST(ProgressLine, ShowsWhatIsDoneOfTheCountAhead) {
  constexpr uint64_t GIB = uint64_t{1} << 30;
  const struct {
    const char* name;
    ProgressFigures figures;
    std::string line;
  } cases[] = {
      {"no count", {.files = 1234567, .bytes = 3 * GIB, .seconds = 2}, "1,234,567 files, 3.0 GiB, 1.5 GiB/s  /p"},
      {"counting",
       {.files = 412000, .bytes = GIB, .seconds = 1, .counted = true, .total_files = 600000},
       "412,000 of 600,000+ files, 1.0 GiB, 1.0 GiB/s  /p"},
      {"counted, by files",
       {.files = 412000, .bytes = GIB, .seconds = 30, .counted = true, .total_files = 1000000, .count_done = true},
       "412,000 of 1,000,000 files · 1.0 GiB · 0:43 left  /p"},
      {"counted, by bytes",
       {.files = 412000,
        .bytes = 3 * GIB + GIB / 10,
        .seconds = 31,
        .counted = true,
        .total_files = 1000000,
        .total_bytes = 7 * GIB + GIB * 6 / 10,
        .total_bytes_known = true,
        .count_done = true},
       "412,000 of 1,000,000 files · 3.1 of 7.6 GiB · 0:45 left  /p"},
      {"hours left",
       {.files = 1, .seconds = 3700, .counted = true, .total_files = 4, .count_done = true},
       "1 of 4 files · 0 B · 3:05:00 left  /p"},
      {"nothing done yet", {.counted = true, .total_files = 9, .count_done = true}, "0 of 9 files · 0 B  /p"},
      {"more than counted",
       {.files = 12,
        .bytes = 900,
        .seconds = 1,
        .counted = true,
        .total_files = 10,
        .total_bytes = 800,
        .total_bytes_known = true,
        .count_done = true},
       "12 of 12 files · 900 of 900 B · 0:00 left  /p"},
      {"small bytes in the total's unit",
       {.files = 1,
        .bytes = 512,
        .seconds = 1,
        .counted = true,
        .total_files = 2,
        .total_bytes = 3 << 20,
        .total_bytes_known = true,
        .count_done = true},
       "1 of 2 files · 0.0 of 3.0 MiB · 1:42:23 left  /p"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressLine::compose(c.figures, "/p", 200), c.line) << c.name;
  // The width rules hold for the longer line: the middle dots take one column each.
  const ProgressFigures counted{.files = 5, .seconds = 1, .counted = true, .total_files = 10, .count_done = true};
  EXPECT_EQ(ProgressLine::compose(counted, "/a/b", 36), "5 of 10 files · 0 B · 0:01 left  /a");
}

}  // namespace
