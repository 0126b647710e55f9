/*
 * Checks the path functions for POSIX and Windows rules on any platform, since the style is an
 * argument and not a property of the build. Tables of paths run through splitting, root detection,
 * making absolute, normalising and containment, with one row often feeding several functions. The
 * current directory and the lookup of a drive's own directory are passed in, so no result depends
 * on the machine. The last test covers the stricter function that turns a relative path into its
 * normal form or refuses it.
 */
#include "support/path.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr PathStyle P = PathStyle::posix;
constexpr PathStyle W = PathStyle::windows;

// The drives' own current directories the system knows: D:'s alone.
SystemError drive_directory(std::string_view drive, std::string& directory) {
  // Any other drive gets ENOENT, and the path is then placed at that drive's root: E:y.ini becomes
  // E:\y.ini.
  if (drive != "D:" && drive != "d:") return ENOENT;
  directory = "D:\\data";
  return 0;
}

// One row holds what every function must say about a path, so a new path is checked against all of
// them at once.
struct PathCase {
  const char* path;
  PathStyle style;
  PathRootKind root;
  const char* split;     ///< drive|directory|file name|extension
  const char* folder;    ///< the first directory_length() bytes
  const char* absolute;  ///< made absolute against /work or C:\work
  const char* normal;
};

// Joins the four parts with bars so that one string shows where each cut falls. Without the bars
// the parts give back the path unchanged, separators included.
std::string split_text(std::string_view path, PathStyle style) {
  PathParts parts = split_path(path, style);
  return parts.drive + "|" + parts.directory + "|" + parts.file_name + "|" + parts.extension;
}

TEST(Path, ReadsEachPathOfEitherStyle) {
  using enum PathRootKind;
  // The extension starts at the last dot of the file name, even when that dot comes first or last:
  // .cfg is all extension, and ".." splits into "." and ".". In the normal form a ".." removes the
  // name before it, stays when a relative path has none left, and vanishes at a root: a/../..
  // gives "..", but /.. gives /. On Windows x/../C:y becomes .\C:y, because a bare C:y would name
  // a drive.
  const PathCase cases[] = {
      {"*.txt", P, none, "||*|.txt", "", "/work/*.txt", "*.txt"},
      {"sub/*.c", P, none, "|sub/|*|.c", "sub/", "/work/sub/*.c", "sub/*.c"},
      {"/src/main.c", P, separator, "|/src/|main|.c", "/src/", "/src/main.c", "/src/main.c"},
      {"a.b.c", P, none, "||a.b|.c", "", "/work/a.b.c", "a.b.c"},
      {"/x.y/name.", P, separator, "|/x.y/|name|.", "/x.y/", "/x.y/name.", "/x.y/name."},
      {"/x/.cfg", P, separator, "|/x/||.cfg", "/x/", "/x/.cfg", "/x/.cfg"},
      {"/tmp/", P, separator, "|/tmp/||", "/tmp/", "/tmp/", "/tmp/"},
      {"/", P, separator, "|/||", "/", "/", "/"},
      {"", P, none, "|||", "", "/work", ""},
      // Drives and backslashes are nothing special on POSIX.
      {"C:work", P, none, "||C:work|", "", "/work/C:work", "C:work"},
      {"C:\\x", P, none, "||C:\\x|", "", "/work/C:\\x", "C:\\x"},
      {"a\\b.c", P, none, "||a\\b|.c", "", "/work/a\\b.c", "a\\b.c"},
      // Doubled separators, "." and "..".
      {"//x//y/", P, separator, "|//x//y/||", "//x//y/", "//x//y/", "/x/y/"},
      {"/a/./b/../c", P, separator, "|/a/./b/../|c|", "/a/./b/../", "/a/./b/../c", "/a/c"},
      {"/..", P, separator, "|/|.|.", "/", "/..", "/"},
      {"../x", P, none, "|../|x|", "../", "/work/../x", "../x"},
      {"a/../..", P, none, "|a/../|.|.", "a/../", "/work/a/../..", ".."},
      {"a/..", P, none, "|a/|.|.", "a/", "/work/a/..", ""},
      {".", P, none, "|||.", "", "/work/.", ""},
      {"./", P, none, "|./||", "./", "/work/./", ""},

      // A drive alone, or before a relative part, is that drive's current directory.
      {"C:", W, drive, "C:|||", "", "C:\\work", "C:"},
      {"c:", W, drive, "c:|||", "", "C:\\work", "c:"},
      {"C:x", W, drive, "C:||x|", "", "C:\\work\\x", "C:x"},
      {"d:work", W, drive, "d:||work|", "", "D:\\data\\work", "d:work"},
      {"D:", W, drive, "D:|||", "", "D:\\data", "D:"},
      {"E:y.ini", W, drive, "E:||y|.ini", "", "E:\\y.ini", "E:y.ini"},  // a drive the system knows nothing of
      {"C:work\\", W, drive, "C:|work\\||", "C:work\\", "C:\\work\\work\\", "C:work\\"},
      {"C:..\\x", W, drive, "C:|..\\|x|", "C:..\\", "C:\\work\\..\\x", "C:..\\x"},
      {"C:a\\..\\", W, drive, "C:|a\\..\\||", "C:a\\..\\", "C:\\work\\a\\..\\", "C:"},
      {"a:b:c", W, drive, "a:||b:c|", "", "a:\\b:c", "a:b:c"},
      // A drive's root.
      {"C:\\", W, drive_root, "C:|\\||", "C:\\", "C:\\", "C:\\"},
      {"C:/work/a.txt", W, drive_root, "C:|/work/|a|.txt", "C:/work/", "C:/work/a.txt", "C:\\work\\a.txt"},
      {"D:\\PC*", W, drive_root, "D:|\\|PC*|", "D:\\", "D:\\PC*", "D:\\PC*"},
      {"D:\\x\\.cfg", W, drive_root, "D:|\\x\\||.cfg", "D:\\x\\", "D:\\x\\.cfg", "D:\\x\\.cfg"},
      {"D:\\x.y\\name.", W, drive_root, "D:|\\x.y\\|name|.", "D:\\x.y\\", "D:\\x.y\\name.", "D:\\x.y\\name."},
      {"C:\\a\\.\\b\\..\\..\\..\\c", W, drive_root, "C:|\\a\\.\\b\\..\\..\\..\\|c|", "C:\\a\\.\\b\\..\\..\\..\\",
       "C:\\a\\.\\b\\..\\..\\..\\c", "C:\\c"},
      {"1:\\x", W, drive_root, "1:|\\|x|", "1:\\", "1:\\x", "1:\\x"},  // any character makes a drive
      // One separator first: the current drive's root.
      {"\\tmp\\", W, separator, "|\\tmp\\||", "\\tmp\\", "C:\\tmp\\", "\\tmp\\"},
      {"/src/main.c", W, separator, "|/src/|main|.c", "/src/", "C:/src/main.c", "\\src\\main.c"},
      {"\\", W, separator, "|\\||", "\\", "C:\\", "\\"},
      // Two separators first: a share, whose root ".." never climbs above.
      {"\\\\server\\share\\x\\*.c", W, share, "|\\\\server\\share\\x\\|*|.c", "\\\\server\\share\\x\\",
       "\\\\server\\share\\x\\*.c", "\\\\server\\share\\x\\*.c"},
      {"//server/share/../x", W, share, "|//server/share/../|x|", "//server/share/../", "//server/share/../x",
       "\\\\server\\share\\x"},
      {"\\\\server\\share\\", W, share, "|\\\\server\\share\\||", "\\\\server\\share\\", "\\\\server\\share\\",
       "\\\\server\\share\\"},
      {"\\\\server\\share", W, share, "|\\\\server\\|share|", "\\\\server\\", "\\\\server\\share", "\\\\server\\share"},
      {"\\\\server", W, share, "|\\\\|server|", "\\\\", "\\\\server", "\\\\server"},
      {"//", W, share, "|//||", "//", "//", "\\\\"},
      // Relative paths.
      {"x\\y", W, none, "|x\\|y|", "x\\", "C:\\work\\x\\y", "x\\y"},
      {"x/./y//z\\", W, none, "|x/./y//z\\||", "x/./y//z\\", "C:\\work\\x/./y//z\\", "x\\y\\z\\"},
      {"x/../C:y", W, none, "|x/../|C:y|", "x/../", "C:\\work\\x/../C:y", ".\\C:y"},
      {"..\\..\\x", W, none, "|..\\..\\|x|", "..\\..\\", "C:\\work\\..\\..\\x", "..\\..\\x"},
      {"", W, none, "|||", "", "C:\\work", ""},
      // U+8868 and U+30BD: in Shift-JIS their second bytes are 0x5C, a backslash;
      // in UTF-8 no byte of either is.
      {"Z:\\\xE8\xA1\xA8\\\xE3\x82\xBD.txt", W, drive_root, "Z:|\\\xE8\xA1\xA8\\|\xE3\x82\xBD|.txt",
       "Z:\\\xE8\xA1\xA8\\", "Z:\\\xE8\xA1\xA8\\\xE3\x82\xBD.txt", "Z:\\\xE8\xA1\xA8\\\xE3\x82\xBD.txt"},
  };
  for (const PathCase& c : cases) {
    const std::string_view path = c.path;
    // The current directory has to be of the same style as the path.
    const char* current = c.style == W ? "C:\\work" : "/work";
    EXPECT_EQ(path_root(path, c.style).kind, c.root) << path;
    // C:x starts at a drive but depends on that drive's current directory, so it is neither
    // absolute nor relative. Code that tests one of the two must not take the other for granted.
    EXPECT_EQ(is_absolute_path(path, c.style), c.root != none && c.root != drive) << path;
    EXPECT_EQ(is_relative_path(path, c.style), c.root == none) << path;
    EXPECT_EQ(split_text(path, c.style), c.split) << path;
    EXPECT_EQ(path.substr(0, directory_length(path, c.style)), c.folder) << path;
    // Only the front of the path is completed. Doubled separators, "." and ".." stay as written:
    // ../x becomes /work/../x.
    EXPECT_EQ(make_absolute(path, current, c.style, drive_directory), c.absolute) << path;
    EXPECT_EQ(normalize_path(path, c.style), c.normal) << path;
    // A normal form must be its own normal form, otherwise comparing two of them could depend on
    // how often each was resolved.
    EXPECT_EQ(normalize_path(c.normal, c.style), c.normal) << path << ": resolved twice";
  }
}

TEST(Path, PlacesPathsWithOneSeparatorFirstOnTheCurrentDriveOrShare) {
  // A path with one leading separator takes only the drive or share of the current directory and
  // drops the rest: \x from \\server\share\dir is \\server\share\x. If the current directory has
  // neither, the path stays as it is. A path that names a drive ignores a current directory on a
  // share and asks for the drive's own.
  const struct {
    const char* current;
    const char* path;
    const char* absolute;
  } cases[] = {
      {"c:\\work", "\\x", "C:\\x"},  // the drive upper-cased, as the system names it
      {"\\\\server\\share\\dir", "\\x", "\\\\server\\share\\x"},
      {"\\\\server\\share\\dir", "d:", "D:\\data"},
      {"\\\\server\\share", "/x", "\\\\server\\share/x"},
      {"C:\\", "x", "C:\\x"},  // no separator doubled
      {".", "\\x", "\\x"},     // a current directory with neither
      {".", "C:x", "C:\\x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(make_absolute(c.path, c.current, W, drive_directory), c.absolute) << c.current << " + " << c.path;
}

TEST(Path, TellsWhetherAPathStaysWithinARoot) {
  // Both paths are compared by whole components after "." and ".." are resolved, so /database is
  // not within /data, though the text begins alike. An empty root stands for the directory that
  // relative paths start from, and takes neither absolute paths nor ones with a drive. Comparing
  // leading components is not enough for a root of "..": ../../x also begins with it, yet lies one
  // level further up. On a share ".." stops at the share's root, so \\server\share\..\x is still
  // within.
  const struct {
    const char* path;
    const char* root;
    PathStyle style;
    bool within;
  } cases[] = {
      {"/data/a", "/data", P, true},
      {"/data", "/data/", P, true},
      {"/data/./a//b", "/data", P, true},
      {"/data/a/../b", "/data", P, true},
      {"/data/a/../../x", "/data", P, false},
      {"/data/../data/a", "/data", P, true},
      {"/database", "/data", P, false},
      {"/Data/a", "/data", P, false},  // case counts on POSIX
      {"/a", "/", P, true},
      {"/../a", "/", P, true},  // nothing above the root
      {"a/b", "", P, true},
      {"a/../b", "", P, true},
      {"../a", "", P, false},
      {"a/../../a", "", P, false},
      {"/a", "", P, false},
      {"../../x", "..", P, false},
      {"../x", "..", P, true},
      {"C:\\Data\\x", "c:\\data", W, true},  // case is ignored on Windows
      {"C:/data/x", "C:\\data\\", W, true},
      {"C:\\data\\..\\x", "C:\\data\\", W, false},
      {"D:\\data\\x", "C:\\data", W, false},
      {"C:x", "C:", W, true},
      {"C:..\\x", "C:", W, false},
      {"C:\\x", "C:", W, false},
      {"C:x", "", W, false},
      {"\\x", "", W, false},
      {"\\\\server\\share\\x", "", W, false},
      {"x\\..\\..\\y", "", W, false},
      {"x/y\\z", "x", W, true},
      {"\\\\server\\share\\..\\x", "\\\\SERVER\\share", W, true},
      {"\\\\server\\other\\x", "\\\\server\\share", W, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_within(c.path, c.root, c.style), c.within) << c.path << " in " << c.root;
}

TEST(Path, ListsTheComponentsBetweenSeparators) {
  using Parts = std::vector<std::string_view>;
  // Leading, doubled and trailing separators leave no empty components.
  EXPECT_EQ(path_components("/a//b/", P), (Parts{"a", "b"}));
  EXPECT_EQ(path_components("a\\b/c", P), (Parts{"a\\b", "c"}));
  EXPECT_EQ(path_components("a\\b/c", W), (Parts{"a", "b", "c"}));
  // The drive is listed as a component of its own, so a caller that joins the parts or counts them
  // must expect it.
  EXPECT_EQ(path_components("C:\\x", W), (Parts{"C:", "x"}));
  EXPECT_EQ(path_components("//", W), Parts{});
}

// Paths below a directory, as a check with --root reads them: what stays
// inside comes out in its normal form, what leaves is refused.
TEST(NormaliseRelativePath, KeepsInsideAndRefusesWhatLeaves) {
  // The depth is what counts, not the mere presence of "..": a/../c stays inside, while a/../../b
  // is refused because it climbs out on the way. Names such as "..." and "..a" are ordinary. The
  // trailing separator is dropped here, so a/ becomes a, whereas normalize_path keeps it. On
  // Windows C:x is refused even without a separator, since it leads to a drive's current
  // directory. For refused rows the last column is not used.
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
    // Starts with text in it to show that the result replaces the old content. The rows "" and
    // a/.. rely on this, as their result is empty.
    std::string normalised = "left over";
    EXPECT_EQ(normalise_relative_path(c.path, c.style, normalised), c.inside) << c.path;
    // After a refusal the content of the string is left open, so callers must look at the return
    // value first.
    if (c.inside) {
      EXPECT_EQ(normalised, c.normalised) << c.path;
    }
  }
}

}  // namespace
