// Reading a list as a stream of lines, on the fake platform, whose reads can
// come up short or fail at a chosen point: the lines of a file or of standard
// input, read again from the start, a line too long, a failed read.
#include "support/line_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using Lines = std::vector<std::string>;

class LineStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { fs = {}; }
  void TearDown() override { fs = {}; }

  // Every line up to where the stream stops, and how it stopped.
  static Lines lines_of(LineStream& stream, LineStream::Next& stopped, size_t most = SIZE_MAX) {
    Lines lines;
    std::string_view line;
    while (lines.size() < most && (stopped = stream.next(line)) == LineStream::Next::line) lines.emplace_back(line);
    return lines;
  }

  FakeFileSystem& fs = g_fake_file_system;
};

TEST_F(LineStreamTest, SplitsLinesAsTakeLineDoesAcrossShortReads) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\r\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {"a\r", {"a"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (size_t read_limit : {size_t(1), size_t(3), SIZE_MAX}) {
    for (const auto& c : cases) {
      fs = {};
      fs.add_file("/list", c.text);
      fs.read_limit = read_limit;
      std::unique_ptr<LineStream> stream;
      ASSERT_EQ(LineStream::open("/list", stream), 0);
      LineStream::Next stopped;
      EXPECT_EQ(lines_of(*stream, stopped), c.lines) << testing::PrintToString(c.text) << read_limit;
      EXPECT_EQ(stopped, LineStream::Next::end);
      EXPECT_EQ(stream->line_number(), c.lines.size());
    }
  }
}

// NUL-separated, as find -print0 and git ls-files -z give names: a CR or LF
// is part of a name, and the line limit holds as for lines.
TEST_F(LineStreamTest, SplitsNamesAtNulWithNothingElseTakenOff) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    Lines names;
    LineStream::Next stop = LineStream::Next::end;
  } cases[] = {
      {"", {}},
      {"one\0two"s, {"one", "two"}},
      {"a\r\n\0b\n\0"s, {"a\r\n", "b\n"}},
      {"\0\0"s, {"", ""}},
      {"x\0"s + std::string(LONGEST_LIST_LINE + 1, 'n') + "\0y"s, {"x"}, LineStream::Next::too_long},
  };
  for (size_t read_limit : {size_t(1), size_t(3), SIZE_MAX}) {
    for (const auto& c : cases) {
      fs = {};
      fs.standard_input = c.text;
      fs.read_limit = read_limit;
      std::unique_ptr<LineStream> stream;
      ASSERT_EQ(LineStream::open("-", stream), 0);
      stream->end_lines_with('\0');
      stream->read_once();
      LineStream::Next stopped;
      EXPECT_EQ(lines_of(*stream, stopped), c.names) << testing::PrintToString(c.text.substr(0, 20)) << read_limit;
      EXPECT_EQ(stopped, c.stop);
    }
  }
}

// A file is read again from its start; standard input, which can't be, is
// kept as far as read and given back from memory, then read on.
TEST_F(LineStreamTest, StartsOverFromTheFirstLine) {
  std::string text;
  Lines all;
  for (int i = 0; i < 30000; ++i) {
    all.push_back("line " + std::to_string(i));
    text += all.back() + "\n";
  }
  fs.add_file("/list", text);
  fs.standard_input = text;
  for (const char* path : {"/list", "-"}) {
    std::unique_ptr<LineStream> stream;
    ASSERT_EQ(LineStream::open(path, stream), 0);
    EXPECT_EQ(stream->can_read_twice(), std::string(path) == "/list");
    LineStream::Next stopped;
    const Lines ahead = lines_of(*stream, stopped, 20000);
    EXPECT_EQ(ahead, Lines(all.begin(), all.begin() + 20000)) << path;
    ASSERT_EQ(stream->start_over(), 0);
    EXPECT_EQ(lines_of(*stream, stopped), all) << path;
    EXPECT_EQ(stopped, LineStream::Next::end);
  }
  EXPECT_EQ(fs.standard_input_read, text.size());
}

// A line past the limit ends the stream at once, wherever its end is, so
// that an endless one (a device of zeros) is never read to its end.
TEST_F(LineStreamTest, ALineTooLongEndsTheStream) {
  const std::string longest(LONGEST_LIST_LINE, 'x');
  const struct {
    std::string text;
    Lines lines;
    LineStream::Next stopped;
  } cases[] = {
      {"a\n" + longest + "\r\nb\n", {"a", longest, "b"}, LineStream::Next::end},
      {"a\n" + longest, {"a", longest}, LineStream::Next::end},
      {"a\n" + longest + "x\nb\n", {"a"}, LineStream::Next::too_long},
      {"a\n" + longest + "xx", {"a"}, LineStream::Next::too_long},
      {std::string(4 * LONGEST_LIST_LINE, '\0'), {}, LineStream::Next::too_long},
  };
  for (const auto& c : cases) {
    fs = {};
    fs.standard_input = c.text;
    std::unique_ptr<LineStream> stream;
    ASSERT_EQ(LineStream::open("-", stream), 0);
    LineStream::Next stopped;
    EXPECT_EQ(lines_of(*stream, stopped), c.lines);
    EXPECT_EQ(stopped, c.stopped);
    EXPECT_EQ(stream->line_number(), c.lines.size() + (c.stopped == LineStream::Next::too_long));
    std::string_view line;
    EXPECT_EQ(stream->next(line), c.stopped);
    EXPECT_LT(fs.standard_input_read, 2 * LONGEST_LIST_LINE);
  }
}

TEST_F(LineStreamTest, ReportsTheErrorOfTheOpenOrOfAReadAndClosesTheFile) {
  std::unique_ptr<LineStream> stream;
  EXPECT_EQ(LineStream::open("/missing", stream), ENOENT);
  fs.add_file("/list", "a\nb\nc\n");
  fs.read_fails_at["/list"] = 2;
  fs.read_limit = 2;
  ASSERT_EQ(LineStream::open("/list", stream), 0);
  LineStream::Next stopped;
  EXPECT_EQ(lines_of(*stream, stopped), Lines{"a"});
  EXPECT_EQ(stopped, LineStream::Next::failed);
  EXPECT_EQ(stream->error(), EIO);
  stream.reset();
  EXPECT_EQ(fs.open_files, 0);
}

}  // namespace
