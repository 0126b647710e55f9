/*
 * Cuts a text into lines by calling take_line until nothing is left, then compares the pieces with
 * a table of LF, CR LF and lone CR endings.
 */
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Relies on take_line shortening the view it is handed, or the loop would not end. Since it stops
// on an empty rest, "one\n" gives one line, not a second empty one.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) lines.emplace_back(take_line(text));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TakeLine, SplitsAtLfAndDropsTheCrBeforeIt) {
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      // Only the CR right before the LF ends the line; others are the line's.
      {"a\rb\r\r\n", {"a\rb\r"}},
      {"a\r", {"a"}},
      {"\ra\n", {"\ra"}},
      {std::string_view("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << testing::PrintToString(std::string(c.text));
}

}  // namespace
