#include "cli/resolve_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolvePathArgument, PlacesTheArgumentAgainstTheCapturedDirectory) {
  const struct {
    const char* captured;
    const char* argument;
    const char* directory;
    const char* pattern;
  } cases[] = {
      {"/work", "*.txt", "/work/", "*.txt"},
      {"/work", "sub/*.c", "/work/sub/", "*.c"},
      {"/work", "sub/deeper/", "/work/sub/deeper/", "*.*"},
      {"/work", "/src/main.c", "/src/", "main.c"},
      {"/work", "a.b.c", "/work/", "a.b.c"},
      {"/work", "/tmp/", "/tmp/", "*.*"},
      {"/work", "/", "/", "*.*"},
      {"/work", "/x/.cfg", "/x/", "*.*"},
      {"/work", "/x.y/name.", "/x.y/", "name."},
      {"/work", "C:work", "/work/", "C:work"},
      {"/work", "a\\b", "/work/", "a\\b"},
      {"/work", "-l", "/work/", "-l"},
      {"/work", "", "/work/", "*.*"},
      {"/", "file", "/", "file"},
      {"/", "sub/x", "/sub/", "x"},
  };
  for (const auto& c : cases) {
    ResolvedPath resolved = resolve_path_argument(c.argument, c.captured, PathStyle::posix);
    EXPECT_EQ(resolved.directory, c.directory) << c.captured << " + " << c.argument;
    EXPECT_EQ(resolved.pattern, c.pattern) << c.captured << " + " << c.argument;
  }
}

TEST(ResolvePathArgument, PlacesWindowsPathsByDriveAndShare) {
  const struct {
    const char* captured;
    const char* argument;
    const char* directory;
    const char* pattern;
    bool drive_relative;
  } cases[] = {
      {"C:\\work", "*.txt", "C:\\work\\", "*.txt", false},
      {"C:\\work", "sub\\*.c", "C:\\work\\sub\\", "*.c", false},
      {"C:\\work", "sub/deeper/", "C:\\work\\sub/deeper/", "*.*", false},
      {"C:\\work", "/src/main.c", "C:/src/", "main.c", false},
      {"C:\\work", "a.b.c", "C:\\work\\", "a.b.c", false},
      {"C:\\work", "C:", "C:\\", "*.*", false},
      {"C:\\work", "d:work", "d:\\", "work", false},
      {"C:\\work", "C:work\\", "C:work\\", "*.*", true},
      {"C:\\work", "C:/work/a.txt", "C:/work/", "a.txt", false},
      {"C:\\work", "\\tmp\\", "C:\\tmp\\", "*.*", false},
      {"C:\\work", "D:\\PC*", "D:\\", "PC*", false},
      {"C:\\work", "D:\\x\\.cfg", "D:\\x\\", "*.*", false},
      {"C:\\work", "D:\\x.y\\name.", "D:\\x.y\\", "name.", false},
      {"c:\\work", "\\tmp\\", "C:\\tmp\\", "*.*", false},
      // No separator is doubled at a drive's root.
      {"C:\\", "file", "C:\\", "file", false},
      {"C:\\", "sub\\x", "C:\\sub\\", "x", false},
      // Network paths, as the argument and as the captured directory.
      {"C:\\work", "\\\\server\\share\\*.c", "\\\\server\\share\\", "*.c", false},
      {"\\\\server\\share\\dir", "\\x\\", "\\\\server\\share\\x\\", "*.*", false},
      {"\\\\server\\share\\dir", "sub\\", "\\\\server\\share\\dir\\sub\\", "*.*", false},
      {"\\\\server\\share", "/x/", "\\\\server\\share/x/", "*.*", false},
      {"\\\\server\\share\\", "*.c", "\\\\server\\share\\", "*.c", false},
  };
  for (const auto& c : cases) {
    ResolvedPath resolved = resolve_path_argument(c.argument, c.captured, PathStyle::windows);
    EXPECT_EQ(resolved.directory, c.directory) << c.captured << " + " << c.argument;
    EXPECT_EQ(resolved.pattern, c.pattern) << c.captured << " + " << c.argument;
    EXPECT_EQ(resolved.drive_relative, c.drive_relative) << c.captured << " + " << c.argument;
  }
}

}  // namespace
