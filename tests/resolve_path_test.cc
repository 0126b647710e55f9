/*
 * Checks how a command line argument splits into a directory and a pattern under POSIX path rules.
 * Each row is resolved against its captured directory, and both halves are compared.
 */
#include "cli/resolve_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolvePathArgument, PlacesTheArgumentAgainstTheCapturedDirectory) {
  // An absolute argument ignores the captured directory, and one that is empty or ends in a slash
  // gets the pattern *.*. Drive letters and backslashes are ordinary characters here, so a\b stays
  // whole as a pattern.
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

}  // namespace
