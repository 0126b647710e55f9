#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/wide_text.h"
#include "support/path.h"

namespace {

TEST(WindowsPath, OnlyADriveRootOrAShareIsFull) {
  for (const char* full : {"C:\\", "C:\\x", "\\\\server\\share", "\\\\server"})
    EXPECT_TRUE(is_full_windows_path(utf16_from_utf8(full))) << full;
  for (const char* placed : {"", "x", "\\x", "C:", "C:x", "/x"})
    EXPECT_FALSE(is_full_windows_path(utf16_from_utf8(placed))) << placed;
}

// What the system is handed: "." and ".." resolved and separators made
// single as the listing's paths resolve them, with the prefix in front.
TEST(WindowsPath, TheSystemGetsThePathResolvedBehindThePrefix) {
  const struct {
    const char* path;
    const char* prefixed;
  } cases[] = {
      {"C:\\", "\\\\?\\C:\\"},
      {"C:\\a\\b", "\\\\?\\C:\\a\\b"},
      {"C:\\a\\b\\", "\\\\?\\C:\\a\\b\\"},
      {"C:\\a\\..\\b\\.\\c", "\\\\?\\C:\\b\\c"},
      {"C:\\a\\\\\\b", "\\\\?\\C:\\a\\b"},
      {"C:\\..\\..\\a", "\\\\?\\C:\\a"},
      {"C:\\a\\..", "\\\\?\\C:\\"},
      {"C:\\a\\..\\", "\\\\?\\C:\\"},
      // The system would cut a name's last dots and blanks; the file would be another.
      {"C:\\name.\\blank \\x.", "\\\\?\\C:\\name.\\blank \\x."},
      {"\\\\server\\share", "\\\\?\\UNC\\server\\share\\"},
      {"\\\\server\\share\\a\\..\\b", "\\\\?\\UNC\\server\\share\\b"},
      {"\\\\server\\share\\..\\..", "\\\\?\\UNC\\server\\share\\"},
      {"\\\\server\\share\\d\\", "\\\\?\\UNC\\server\\share\\d\\"},
  };
  for (const auto& c : cases) {
    const std::string prefixed = utf8_from_utf16(prefixed_windows_path(utf16_from_utf8(c.path)));
    EXPECT_EQ(prefixed, c.prefixed) << c.path;
    // The same path as the program's own rules resolve it.
    std::string resolved = normalize_path(c.path, PathStyle::windows);
    // The system takes a share's root with a separator after it.
    if (path_root(resolved, PathStyle::windows).length == resolved.size())
      end_with_separator(resolved, PathStyle::windows);
    const std::string expected =
        resolved.starts_with("\\\\") ? "\\\\?\\UNC\\" + resolved.substr(2) : "\\\\?\\" + resolved;
    EXPECT_EQ(prefixed, expected) << c.path;
  }
}

}  // namespace
