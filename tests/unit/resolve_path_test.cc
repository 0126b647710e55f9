/*
 * Checks how a path argument is split into a directory and a name pattern, once in POSIX and once
 * in Windows style. Each test runs through a table of captured directory, argument and expected
 * pair, and hands resolve_path_argument the drive_directory function as its source for the drives'
 * current directories, so the results do not depend on the machine. In every case the directory
 * ends in a separator, and an argument that leaves no name gives the pattern "*.*".
 */
#include "cli/resolve_path.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The current directories of the drives that the system knows: D:'s alone.
SystemError drive_directory(std::string_view drive, std::string& directory) {
  // Other drives fail and leave `directory` unset; "v:y.ini" then falls back to the drive's root,
  // "v:\".
  if (drive != "D:" && drive != "d:") return ENOENT;
  directory = "D:\\data";
  return 0;
}

// The last slash divides directory from pattern. Backslashes and drive letters are ordinary
// characters here, so "a\b" and "C:work" stay whole as patterns.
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
    ResolvedPath resolved = resolve_path_argument(c.argument, c.captured, PathStyle::posix, drive_directory);
    EXPECT_EQ(resolved.directory, c.directory) << c.captured << " + " << c.argument;
    EXPECT_EQ(resolved.pattern, c.pattern) << c.captured << " + " << c.argument;
  }
}

// Separators and ".." are kept as written: "C:..\x\y.c" gives "C:\work\..\x\". A path starting
// with one separator takes only the drive or share from the captured directory, so "\x\" drops
// "dir" from "\\server\share\dir".
TEST(ResolvePathArgument, PlacesWindowsPathsByDriveAndShare) {
  const struct {
    const char* captured;
    const char* argument;
    const char* directory;
    const char* pattern;
  } cases[] = {
      {"C:\\work", "*.txt", "C:\\work\\", "*.txt"},
      {"C:\\work", "sub\\*.c", "C:\\work\\sub\\", "*.c"},
      {"C:\\work", "sub/deeper/", "C:\\work\\sub/deeper/", "*.*"},
      {"C:\\work", "/src/main.c", "C:/src/", "main.c"},
      {"C:\\work", "a.b.c", "C:\\work\\", "a.b.c"},
      // A drive alone or before a relative part: that drive's current directory.
      {"C:\\work", "C:", "C:\\work\\", "*.*"},
      {"C:\\work", "c:*.txt", "C:\\work\\", "*.txt"},
      {"C:\\work", "C:work\\", "C:\\work\\work\\", "*.*"},
      {"C:\\work", "C:..\\x\\y.c", "C:\\work\\..\\x\\", "y.c"},
      {"C:\\work", "d:work", "D:\\data\\", "work"},
      {"C:\\work", "D:", "D:\\data\\", "*.*"},
      {"C:\\work", "d:sub/x.ini", "D:\\data\\sub/", "x.ini"},
      {"C:\\work", "v:y.ini", "v:\\", "y.ini"},  // a drive the system knows nothing of
      {"C:\\", "C:sub\\", "C:\\sub\\", "*.*"},
      {"\\\\server\\share\\dir", "d:x", "D:\\data\\", "x"},
      {"C:\\work", "C:/work/a.txt", "C:/work/", "a.txt"},
      {"C:\\work", "\\tmp\\", "C:\\tmp\\", "*.*"},
      {"C:\\work", "D:\\PC*", "D:\\", "PC*"},
      {"C:\\work", "D:\\x\\.cfg", "D:\\x\\", "*.*"},
      {"C:\\work", "D:\\x.y\\name.", "D:\\x.y\\", "name."},
      {"c:\\work", "\\tmp\\", "C:\\tmp\\", "*.*"},
      // No separator is doubled at a drive's root.
      {"C:\\", "file", "C:\\", "file"},
      {"C:\\", "sub\\x", "C:\\sub\\", "x"},
      // Network paths, as the argument and as the captured directory.
      {"C:\\work", "\\\\server\\share\\*.c", "\\\\server\\share\\", "*.c"},
      {"\\\\server\\share\\dir", "\\x\\", "\\\\server\\share\\x\\", "*.*"},
      {"\\\\server\\share\\dir", "sub\\", "\\\\server\\share\\dir\\sub\\", "*.*"},
      {"\\\\server\\share", "/x/", "\\\\server\\share/x/", "*.*"},
      {"\\\\server\\share\\", "*.c", "\\\\server\\share\\", "*.c"},
  };
  for (const auto& c : cases) {
    // drive_directory knows nothing of C:, so the cases with "C:" expecting "C:\work\" can only
    // get it from the captured directory.
    ResolvedPath resolved = resolve_path_argument(c.argument, c.captured, PathStyle::windows, drive_directory);
    EXPECT_EQ(resolved.directory, c.directory) << c.captured << " + " << c.argument;
    EXPECT_EQ(resolved.pattern, c.pattern) << c.captured << " + " << c.argument;
  }
}

}  // namespace
