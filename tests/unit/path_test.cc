#include "support/path.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* path;
  PathStyle style;
  const char* drive;
  const char* directory;
  const char* file_name;
  const char* extension;
};

TEST(SplitPath, SplitsEachStyle) {
  const SplitCase cases[] = {
      {"*.txt", PathStyle::posix, "", "", "*", ".txt"},
      {"sub/*.c", PathStyle::posix, "", "sub/", "*", ".c"},
      {"/src/main.c", PathStyle::posix, "", "/src/", "main", ".c"},
      {"a.b.c", PathStyle::posix, "", "", "a.b", ".c"},
      {"/x.y/name.", PathStyle::posix, "", "/x.y/", "name", "."},
      {"/x/.cfg", PathStyle::posix, "", "/x/", "", ".cfg"},
      {"/tmp/", PathStyle::posix, "", "/tmp/", "", ""},
      {"C:work", PathStyle::posix, "", "", "C:work", ""},
      {"a\\b.c", PathStyle::posix, "", "", "a\\b", ".c"},
      {"", PathStyle::posix, "", "", "", ""},
      {"C:", PathStyle::windows, "C:", "", "", ""},
      {"d:work", PathStyle::windows, "d:", "", "work", ""},
      {"C:work\\", PathStyle::windows, "C:", "work\\", "", ""},
      {"C:/work/a.txt", PathStyle::windows, "C:", "/work/", "a", ".txt"},
      {"\\tmp\\", PathStyle::windows, "", "\\tmp\\", "", ""},
      {"D:\\PC*", PathStyle::windows, "D:", "\\", "PC*", ""},
      {"D:\\x\\.cfg", PathStyle::windows, "D:", "\\x\\", "", ".cfg"},
      {"D:\\x.y\\name.", PathStyle::windows, "D:", "\\x.y\\", "name", "."},
      {"a:b:c", PathStyle::windows, "a:", "", "b:c", ""},
      // U+8868 and U+30BD: in Shift-JIS their second bytes are 0x5C, a backslash;
      // in UTF-8 no byte of either is.
      {"Z:\\\xE8\xA1\xA8\\\xE3\x82\xBD.txt", PathStyle::windows, "Z:", "\\\xE8\xA1\xA8\\", "\xE3\x82\xBD", ".txt"},
  };
  for (const SplitCase& c : cases) {
    PathParts parts = split_path(c.path, c.style);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.file_name, c.file_name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// Paths below a directory, as a check with --root reads them: what stays
// inside comes out in its normal form, what leaves is refused.
TEST(NormaliseRelativePath, KeepsInsideAndRefusesWhatLeaves) {
  const struct {
    const char* path;
    PathStyle style;
    bool inside;
    const char* normalised;
  } cases[] = {
      {"a/b.txt", PathStyle::posix, true, "a/b.txt"},
      {"", PathStyle::posix, true, ""},
      {"./a//b/./c", PathStyle::posix, true, "a/b/c"},
      {"a/b/../c", PathStyle::posix, true, "a/c"},
      {"a/..", PathStyle::posix, true, ""},
      {"a/../../b", PathStyle::posix, false, ""},
      {"../outside/secret", PathStyle::posix, false, ""},
      {"..", PathStyle::posix, false, ""},
      {"/etc/passwd", PathStyle::posix, false, ""},
      {"a/.../b", PathStyle::posix, true, "a/.../b"},
      {"..a/b..", PathStyle::posix, true, "..a/b.."},
      {"a\\..\\b", PathStyle::posix, true, "a\\..\\b"},
      {"a/", PathStyle::posix, true, "a"},
      {"a\\b/../c", PathStyle::windows, true, "a\\c"},
      {"a\\..\\..\\b", PathStyle::windows, false, ""},
      {"\\server\\share\\x", PathStyle::windows, false, ""},
      {"\\x", PathStyle::windows, false, ""},
      {"C:x", PathStyle::windows, false, ""},
      {"C:\\x", PathStyle::windows, false, ""},
      {"Sub\\.\\B.TXT", PathStyle::windows, true, "Sub\\B.TXT"},
  };
  for (const auto& c : cases) {
    std::string normalised = "left over";
    EXPECT_EQ(normalise_relative_path(c.path, c.style, normalised), c.inside) << c.path;
    if (c.inside) {
      EXPECT_EQ(normalised, c.normalised) << c.path;
    }
  }
}

}  // namespace
