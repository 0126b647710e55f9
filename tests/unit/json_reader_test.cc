// JSON lines read back: every line append_json_file_line writes for a file
// read to its end comes back whole, names that are not UTF-8 included; other
// lines, and objects that are not what a file's line holds, do not.
#include "format/json_reader.h"

#include <gtest/gtest.h>

#include "format/base64.h"
#include "format/json_line.h"

namespace {

TEST(JsonReader, ReadsBackWhatTheListingWrote) {
  // The extremes are here on purpose. UINT64_MAX fits neither a signed number nor a double, and
  // INT64_MIN and INT64_MAX nanoseconds are dates in 1677 and 2262, so both the written date and
  // the way back must work without overflow.
  const struct {
    std::string path;
    uint64_t size;
    uint32_t crc;
    int64_t modified, changed;
  } cases[] = {
      {"/w/abc", 3, 0x352441c2, 1798104601123456789, 1798104602000000001},
      {"/w/big", UINT64_MAX, 0, -1, INT64_MIN},
      {"/w/quote\"back\\slash\n\t\x01\x7f", 1, 0xffffffff, 0, INT64_MAX},
      {"/w/caf\xc3\xa9 \xf0\x9f\x98\x80", 5, 1, 2, 3},
      {"/w/bad\xff\xfe", 5, 1, 2, 3},
  };
  for (const auto& c : cases) {
    ChecksumResult result{CHECKSUM_OK, c.crc, c.size};
    result.stamp = {c.size, c.modified, c.changed};
    std::string line;
    append_json_file_line(line, result, c.path);
    // Drops the line feed the writer adds, so the reader gets the object alone.
    line.pop_back();
    JsonFileLine read;
    ASSERT_TRUE(read_json_file_line(line, read)) << line;
    // For the name ending in FF FE the path member holds only replacement characters, so this
    // holds only if the reader prefers path_bytes.
    EXPECT_EQ(read.path, c.path) << line;
    EXPECT_EQ(read.size, c.size) << line;
    EXPECT_EQ(read.crc, c.crc) << line;
    EXPECT_EQ(read.modified, c.modified) << line;
    EXPECT_EQ(read.changed, c.changed) << line;
  }
}

TEST(JsonReader, TakesOnlyTheLinesOfFilesReadToTheirEnd) {
  // The second time has no fraction, so accepting the first case also shows that the fraction is
  // optional.
  const std::string times = R"("mtime": "2026-12-24T09:30:01.123456789Z", "ctime": "2026-12-24T09:30:01Z")";
  // The refused lines built with these times each depart from the first accepted line in a single
  // point, so a line wrongly taken names the check that failed. An unknown key is passed over when
  // its value is true, null or a number, but an object as its value makes the line refused.
  const struct {
    std::string line;
    bool taken;
  } cases[] = {
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", )" + times + "}", true},
      // Any order, blanks, keys added later, escapes of every kind.
      {R"(  {"ctime":"2026-12-24T09:30:01Z","reused":true,"mtime":"2026-12-24T09:30:01Z","crc32":"352441C2",)"
       R"("size":3,"path":"\/w\/\u0061\ud83d\ude00\b\f", "note": null, "n": -1.5e3}  )",
       true},
      {R"({"path": "/w/a", "skipped": "empty"})", false},
      {R"({"path": "/w/a", "error": "could not be opened: Permission denied"})", false},
      {R"({"directory": "/w/", "error": "no files matching", "pattern": "*.c"})", false},
      {R"({"message": "Invalid option 'x' ignored"})", false},
      // Missing, doubled or ill-formed members.
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", "mtime": "2026-12-24T09:30:01Z"})", false},
      {R"({"path": "/w/a", "path": "/w/b", "size": 3, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/a", "size": "3", "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/a", "size": -3, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3.5, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c", )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441cg", )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", "mtime": "yesterday", "ctime": "now"})", false},
      {R"({"path": "/w/a", "path_bytes": "!!", "size": 3, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/\ud83d", "size": 3, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/\x", "size": 3, "crc32": "352441c2", )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", "x": {}, )" + times + "}", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", )" + times + "} trailing", false},
      {R"({"path": "/w/a", "size": 3, "crc32": "352441c2", )" + times, false},
      {"{\"path\": \"/w/\ta\", \"size\": 3, \"crc32\": \"352441c2\", " + times + "}", false},
      {"", false},
      {"[]", false},
  };
  for (const auto& c : cases) {
    // A fresh result for each case keeps values of an earlier line from showing through.
    JsonFileLine read;
    EXPECT_EQ(read_json_file_line(c.line, read), c.taken) << c.line;
  }
  JsonFileLine read;
  ASSERT_TRUE(read_json_file_line(cases[1].line, read));
  EXPECT_EQ(read.path, "/w/a\xf0\x9f\x98\x80\b\f");
  EXPECT_EQ(read.crc, 0x352441c2u);
}

// A line as verlix writes it is read in one pass; the same line spaced
// otherwise goes through the general reader, and both give the same file.
TEST(JsonReader, TellsTheKindsOfAListingsLinesAndReadsItsOwnFormAsAnyOther) {
  const std::string times = R"("mtime": "2026-12-24T09:30:01.123456789Z", "ctime": "2026-12-24T09:30:01.5Z")";
  // Both lines hold the same members in the same order and differ only in their blanks, so any
  // difference in the results comes from the way they were read.
  const std::string own = R"({"path": "/w/a b", "size": 3, "crc32": "352441c2", )" + times + R"(, "reused": true})";
  const std::string spaced = R"({ "path":"/w/a b","size":3,"crc32":"352441c2",)" + times + R"(,"reused":true })";
  JsonFileLine fast, general;
  ASSERT_EQ(read_json_listing_line(own, fast), JsonLineKind::file);
  ASSERT_EQ(read_json_listing_line(spaced, general), JsonLineKind::file);
  EXPECT_EQ(fast.path, general.path);
  EXPECT_EQ(fast.size, general.size);
  EXPECT_EQ(fast.crc, general.crc);
  EXPECT_EQ(fast.modified, general.modified);
  EXPECT_EQ(fast.changed, general.changed);
  // Ties the times to a known distance, since two equal but wrong readings would pass the checks
  // above. A fraction of .5 means 500000000 ns, not 5, and 500000000 - 123456789 = 376543211.
  EXPECT_EQ(fast.changed - fast.modified, 376543211);
  JsonFileLine read;
  // Complete objects of the listing's other kinds must be told apart from broken lines, so a
  // caller can pass over the former and report the latter.
  for (const char* other : {R"({"path": "/w/e", "skipped": "empty"})", R"({"message": "verlix: x"})",
                            R"({"directory": "/w/", "error": "no files matching", "pattern": "*.c"})"})
    EXPECT_EQ(read_json_listing_line(other, read), JsonLineKind::other) << other;
  // The middle line is proper JSON with a path and a CRC but no size or times. It counts as
  // malformed, not as another kind of line.
  for (const char* malformed : {"not json", R"({"path": "/w/a", "crc32": "352441c2"})", ""})
    EXPECT_EQ(read_json_listing_line(malformed, read), JsonLineKind::malformed) << malformed;
}

TEST(JsonReader, Base64ReadsBackEveryLengthAndRefusesOtherText) {
  // The length is given because the first byte is NUL, at which a plain literal would end.
  const std::string bytes("\x00\xff\x10 any bytes at all", 20);
  // Lengths 0 to 20 pass through every remainder of 3, and so through endings with no, one and two
  // padding characters.
  for (size_t length = 0; length <= bytes.size(); ++length) {
    std::string read;
    ASSERT_TRUE(read_base64(base64(bytes.substr(0, length)), read)) << length;
    EXPECT_EQ(read, bytes.substr(0, length));
  }
  std::string read;
  // Covers wrong lengths, misplaced padding, a character outside the alphabet and text after the
  // padding. YR== and YWJ= have the right shape but set bits that belong to no byte: "a" is YQ==,
  // and R in place of Q sets the lowest of the four spare bits. Refusing them leaves one text for
  // each string of bytes.
  for (const char* text : {"A", "AB=", "A===", "AB=C", "ab!d", "YR==", "YWJ=", "Yf8=Yf8="})
    EXPECT_FALSE(read_base64(text, read)) << text;
}

}  // namespace
