// What the walk selects, on the fake platform whose order is fixed: patterns
// at every level, the option letters, names that begin with a dot, a plain
// pattern that names a directory, and the directory messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_walk.h"
#include "report_text.h"

namespace {

// Every file of the tree holds its own name.
std::string listed(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  return line(crc_hex(name), name.size(), path);
}

std::string no_match(const std::string& pattern, const std::string& directory) {
  return "No files matching filespec '" + pattern + "' in directory " + directory + "\n";
}

class Walk : public FakeWalkTest {
 protected:
  void SetUp() override {
    for (const char* path :
         {"/w/a.txt", "/w/B.TXT", "/w/.hidden", "/w/.cfgdir/x", "/w/sub/c.txt", "/w/sub/d.c", "/w/sub/deeper/e.c",
          "/w/src/f.c", "/w/PCX/readme.txt", "/w/pc1/g.c", "/w/k?m/h", "/w/kam/i", "/w/kcm/j"}) {
      std::string name(path);
      fs.add_file(name, name.substr(name.rfind('/') + 1));
    }
    fs.add_directory("/w/empty");
  }
};

TEST_P(Walk, SelectsByPatternAndOptionsAtEveryLevel) {
  const std::string everything = listed("/w/a.txt") + listed("/w/B.TXT") + listed("/w/sub/c.txt") +
                                 listed("/w/sub/d.c") + listed("/w/sub/deeper/e.c") + listed("/w/src/f.c") +
                                 listed("/w/PCX/readme.txt") + listed("/w/pc1/g.c") + listed("/w/k?m/h") +
                                 listed("/w/kam/i") + listed("/w/kcm/j");
  const struct {
    std::string pattern;
    OptionFlags options;
    std::string output;
  } cases[] = {
      {"*.*", 0, everything},
      // Empty or beginning with a dot: the whole tree.
      {"", 0, everything},
      {".txt", 0, everything},
      {"*.*", OPT_NO_RECURSE, listed("/w/a.txt") + listed("/w/B.TXT")},
      // Sub-directories are entered only when their names match too.
      {"*.TXT", 0, listed("/w/a.txt") + listed("/w/B.TXT")},
      {"*.c", 0, no_match("*.c", "/w/")},
      // A plain pattern that names a directory, in any case, lists all of it.
      {"SRC", 0, listed("/w/src/f.c")},
      {"sub", 0, listed("/w/sub/c.txt") + listed("/w/sub/d.c") + listed("/w/sub/deeper/e.c")},
      {"src", OPT_NO_RECURSE, ""},
      {"PC*", 0, no_match("PC*", "/w/PCX/") + no_match("PC*", "/w/pc1/")},
      {"PC*", OPT_DIR_PATTERN, listed("/w/PCX/readme.txt") + listed("/w/pc1/g.c")},
      {"PC*", OPT_DIR_PATTERN | OPT_NO_RECURSE, ""},
      // A pattern with wildcards never switches to the whole directory, even
      // where a directory bears it as its name.
      {"k?m", 0, no_match("k?m", "/w/k?m/") + no_match("k?m", "/w/kam/") + no_match("k?m", "/w/kcm/")},
      {"nothing*", 0, no_match("nothing*", "/w/")},
      {"*.*", OPT_LOWERCASE, lowercased(everything)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walk("/w/", c.pattern, c.options), c.output) << "'" << c.pattern << "' options " << int(c.options);
  }
}

TEST_P(Walk, NamesThatBeginWithADotAreNeitherListedNorEntered) {
  EXPECT_EQ(walk("/w/.cfgdir/", "*.*"), listed("/w/.cfgdir/x"));
  const std::string whole_tree = walk("/w/", "*.*");
  EXPECT_EQ(walk("/w/", ".hidden"), whole_tree);
  EXPECT_EQ(std::count(fs.opened_directories.begin(), fs.opened_directories.end(), "/w/.cfgdir/"), 1);
}

TEST_P(Walk, ReportsDirectoriesItCanNotOpenAndKeepsEmptyOnesSilent) {
  EXPECT_EQ(walk("/missing/"), "Unable to locate the directory: /missing/\n");
  EXPECT_EQ(walk("/w/empty/"), "");
  // The messages of a lowercased listing name directories as they are.
  EXPECT_EQ(walk("/w/", "PC*", OPT_LOWERCASE), no_match("PC*", "/w/PCX/") + no_match("PC*", "/w/pc1/"));
}

TEST_P(Walk, MessagesOfNamesWithControlBytesAreEscapedAndBeginWithABackslash) {
  fs.add_file("/w/x\ny/bad\tname", "");
  fs.add_file("/w/x\ny/ok", "abc");
  fs.add_directory("/w/x\ny/nothing\\here");
  fs.add_special("/w/x\ny/dev\x1b[1m", EntryKind::special, 3);
  EXPECT_EQ(walk("/w/x\ny/"), "\\Skipping file bad\\tname - size is zero bytes in length\n" +
                                  line("352441c2", 3, "/w/x\ny/ok") +
                                  "\\Error encountered reading the file dev\\x1b[1m\n");
  EXPECT_EQ(walk("/w/x\ny/", "zz\\*"), "\\No files matching filespec 'zz\\\\*' in directory /w/x\\ny/\n");
  EXPECT_EQ(walk("/w/x\ny/", "*.*", OPT_SORT),
            "\\Skipping file /w/x\\ny/bad\\tname - size is zero bytes in length\n"
            "\\Error encountered reading the file /w/x\\ny/dev\\x1b[1m\n" +
                line("352441c2", 3, "/w/x\ny/ok"));
}

// The messages come in walk order before every file, though in key order
// their directories come after files, and with workers are found by a walk
// that runs beside the one that hands the files over.
TEST_P(Walk, SortedPrintsTheDirectoryMessagesBeforeItsFirstFile) {
  for (const char* path : {"/s/z.c/readme", "/s/c.c", "/s/A.c", "/s/y.c/notes"}) {
    std::string name(path);
    fs.add_file(name, name.substr(name.rfind('/') + 1));
  }
  fs.add_directory("/s/E.C");
  std::string files;
  for (int number = 0; number < 200; ++number) {
    const std::string path = "/s/f" + std::to_string(1000 + number) + ".c";
    fs.add_file(path, path.substr(3));
    files += listed(path);
  }
  EXPECT_EQ(walk("/s/", "*.c", OPT_SORT), no_match("*.c", "/s/z.c/") + no_match("*.c", "/s/y.c/") +
                                              no_match("*.c", "/s/E.C/") + line(crc_hex("A.c"), 3, "/s/a.c") +
                                              listed("/s/c.c") + files);
}

INSTANTIATE_FOR_THREAD_COUNTS(Walk);

}  // namespace
