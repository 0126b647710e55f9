/*
 * Checks the JSON lines written for files, missing directories, patterns without a match and
 * messages, byte for byte. Small helpers build a result as a read would leave it and pass it to
 * append_json_file_line, while the other kinds of line come from functions that return them. The
 * second half covers names: escapes, and the base64 member that accompanies a name that is not
 * valid UTF-8.
 */
#include "format/json_line.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The size goes into both the result and its stamp. The times count nanoseconds from the start of
// 1970 and may be negative.
ChecksumResult read(uint32_t crc, uint64_t size, int64_t modified = 0, int64_t changed = 0) {
  ChecksumResult result{CHECKSUM_OK, crc, size};
  result.stamp = {size, modified, changed};
  return result;
}
// The system error stays 0 for failures that have none to report, such as not_regular; their text
// then ends without a description.
ChecksumResult failed(ReadFailure failure, SystemError error = 0) {
  return {CHECKSUM_OPEN_FAILED, 0, 0, failure, error};
}
std::string json_file_line(const ChecksumResult& result, std::string_view path) {
  std::string line;
  append_json_file_line(line, result, path);
  return line;
}

TEST(JsonLine, WritesEveryKindOfLine) {
  // A time before 1970 rounds its seconds down and keeps a positive fraction: -1 ns is 23:59:59
  // plus 999999999 ns on the last day of 1969. The largest size has to come out in full, which a
  // signed 64-bit number or a double could not hold.
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      // The times are those of the stamp the file was read at, to the nanosecond.
      {json_file_line(read(0x352441c2, 3, 1798104601123456789, 1798104602000000001), "/w/abc"),
       R"({"path": "/w/abc", "size": 3, "crc32": "352441c2", "mtime": "2026-12-24T09:30:01.123456789Z", )"
       R"("ctime": "2026-12-24T09:30:02.000000001Z"})"},
      {json_file_line(read(0, 18446744073709551615u, -1), "/w/big"),
       R"({"path": "/w/big", "size": 18446744073709551615, "crc32": "00000000", )"
       R"("mtime": "1969-12-31T23:59:59.999999999Z", "ctime": "1970-01-01T00:00:00.000000000Z"})"},
      {json_file_line({CHECKSUM_SKIPPED}, "/w/empty"), R"({"path": "/w/empty", "skipped": "empty"})"},
      {json_file_line(failed(ReadFailure::open_failed, EACCES), "/w/x"),
       R"({"path": "/w/x", "error": "could not be opened: )" + describe_error(EACCES) + "\"}"},
      {json_file_line(failed(ReadFailure::read_failed, EIO), "/w/x"),
       R"({"path": "/w/x", "error": "read failed: )" + describe_error(EIO) + "\"}"},
      {json_file_line(failed(ReadFailure::not_regular), "/w/fifo"),
       R"({"path": "/w/fifo", "error": "not a regular file"})"},
      {json_file_line(failed(ReadFailure::kept_changing), "/w/log"),
       R"({"path": "/w/log", "error": "kept changing while read"})"},
      {json_file_line(failed(ReadFailure::unreadable_entry), "/w/u"),
       R"({"path": "/w/u", "error": "the entry could not be looked at"})"},
      {json_missing_directory_line("/nope/", ENOENT),
       R"({"directory": "/nope/", "error": "unable to locate the directory: )" + describe_error(ENOENT) + "\"}"},
      {json_no_match_line("*.c", "/w/"), R"({"directory": "/w/", "error": "no files matching", "pattern": "*.c"})"},
      {json_message_line("Invalid option 'x' ignored"), R"({"message": "Invalid option 'x' ignored"})"},
  };
  // Each line ends in exactly one line feed, added here once for the whole table.
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected + "\n");
  // Appended to a line that holds another, as a reused line may.
  std::string line = "kept\n";
  append_json_file_line(line, {CHECKSUM_SKIPPED}, "/w/e");
  EXPECT_EQ(line, "kept\n{\"path\": \"/w/e\", \"skipped\": \"empty\"}\n");
}

TEST(JsonLine, EscapesNamesAndKeepsTheBytesOfInvalidUtf8) {
  // A byte of 0x7F is valid UTF-8 but is still written as an escape. Invalid input is replaced
  // byte by byte, not sequence by sequence: the cut-off E2 82 gives two U+FFFD, and the encoded
  // surrogate ED A0 80 gives three. The base64 holds the whole name, so "a" and FF, the bytes 61
  // FF, become Yf8=.
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"quote\"back\\slash", R"("path": "quote\"back\\slash")"},
      {"lf\ncr\rtab\t", R"("path": "lf\ncr\rtab\t")"},
      {"\x01\x1b[1m\x1f\x7f", R"("path": "\u0001\u001b[1m\u001f\u007f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"path\": \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Each invalid byte becomes U+FFFD; the bytes go alongside as base64.
      {"a\xff", "\"path\": \"a\xef\xbf\xbd\", \"path_bytes\": \"Yf8=\""},
      {"\xe2\x82", "\"path\": \"\xef\xbf\xbd\xef\xbf\xbd\", \"path_bytes\": \"4oI=\""},
      {"\xc0\xaf\"", "\"path\": \"\xef\xbf\xbd\xef\xbf\xbd\\\"\", \"path_bytes\": \"wK8i\""},
      {"\xed\xa0\x80", "\"path\": \"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\", \"path_bytes\": \"7aCA\""},
  };
  for (const auto& c : cases) {
    // A skipped result adds nothing but its reason, so the name is the only part that varies.
    EXPECT_EQ(json_file_line({CHECKSUM_SKIPPED}, c.name), "{" + c.written + ", \"skipped\": \"empty\"}\n");
  }
  // Each member that is not valid UTF-8 gets its own bytes member right after it, named for that
  // member.
  EXPECT_EQ(json_no_match_line("\xff*", "/d\xfe/"),
            "{\"directory\": \"/d\xef\xbf\xbd/\", \"directory_bytes\": \"L2T+Lw==\", \"error\": \"no files "
            "matching\", \"pattern\": \"\xef\xbf\xbd*\", \"pattern_bytes\": \"/yo=\"}\n");
}

}  // namespace
