// What exclusions and staying on one file system leave out of a walk, on the
// fake platform whose order is fixed: the matcher on its own, then whole
// listings, and the rule that excluding only ever removes lines.
#include "match/exclusions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "cli/exclusion_file.h"
#include "support/line_stream.h"

#include "allocation_count.h"
#include "fake_walk.h"
#include "report_text.h"

namespace {

TEST(Exclusions, MatchNamesAtEveryLevelAndPathsPartByPart) {
  const struct {
    std::vector<std::string> patterns;
    const char* directory;  // below the walk's start
    const char* name;
    bool excluded;
  } cases[] = {
      {{".git"}, "", ".git", true},
      {{"*.tmp"}, "a/b/", "X.TMP", true},  // letters folded
      {{"*.tmp"}, "", "x.tmpl", false},
      {{"build"}, "src/", "build", true},
      {{"b?ild"}, "", "b\xc3\xbcild", true},  // '?' is one UTF-8 character
      {{"build/*"}, "", "build", false},
      {{"build/*"}, "build/", "out.o", true},
      {{"build/*"}, "build/sub/", "out.o", false},  // '*' does not cross a separator
      {{"build/*"}, "src/build/", "out.o", false},  // anchored at the start
      {{"*/node_modules"}, "src/", "node_modules", true},
      {{"*/node_modules"}, "", "node_modules", false},
      {{"*/node_modules"}, "a/b/", "node_modules", false},
      {{"/build/"}, "", "build", true},  // separators at the ends don't count
      {{"src//build"}, "src/", "build", true},
      {{"/"}, "", "x", false},  // no part: matches nothing
      {{"*.tmp", "src"}, "", "src", true},
      {{"*.tmp", "src"}, "", "main.c", false},
      // Names and paths without wildcards, found by hashing, fold as matching does.
      {{"BUILD"}, "a/", "build", true},
      {{"build"}, "", "build2", false},
      {{"\xc3\x89"}, "", "\xc3\xa9", false},  // no folding beyond ASCII
      {{"Src/Build"}, "src/", "BUILD", true},
      {{"src/build"}, "a/src/", "build", false},  // anchored at the start
      {{"src/build"}, "", "build", false},
      {{"src/build/"}, "src/build/", "x", false},
      {{"//a///b/c"}, "A/b/", "C", true},
      {{"a/bc"}, "ab/", "c", false},  // the parts, not the joined text
      {{"ab/c"}, "a/", "bc", false},
  };
  for (const auto& c : cases) {
    Exclusions exclusions(c.patterns, PathStyle::posix);
    EXPECT_EQ(exclusions.excludes(c.directory, c.name), c.excluded) << c.patterns[0] << " " << c.directory << c.name;
  }
}

TEST(Exclusions, MatchAmongAHundredThousandPlainNamesWithoutAllocating) {
  std::vector<std::string> patterns;
  for (int i = 0; i < 100000; ++i) patterns.push_back("name-" + std::to_string(i) + ".dat");
  patterns.insert(patterns.end(), {"*.tmp", "b?ild"});
  const Exclusions exclusions(patterns, PathStyle::posix);
  const struct {
    const char* directory;
    const char* name;
    bool excluded;
  } cases[] = {
      {"", "NAME-99999.DAT", true}, {"a/b/", "name-0.dat", true}, {"", "name-100000.dat", false},
      {"x/", "notes.TMP", true},    {"", "build", true},          {"", "main.c", false},
  };
  for (const auto& c : cases) {
    const size_t before = allocations_on_this_thread();
    EXPECT_EQ(exclusions.excludes(c.directory, c.name), c.excluded) << c.directory << c.name;
    EXPECT_EQ(allocations_on_this_thread(), before) << c.directory << c.name;
  }
}

TEST(Exclusions, SeparatorsFollowThePathStyle) {
  Exclusions posix({"build\\*"}, PathStyle::posix);
  EXPECT_TRUE(posix.excludes("", "build\\x"));  // a backslash is part of a POSIX name
  EXPECT_FALSE(posix.excludes("build/", "x"));
  Exclusions windows({"build\\*", "a/b"}, PathStyle::windows);
  EXPECT_TRUE(windows.excludes("build\\", "x"));
  EXPECT_TRUE(windows.excludes("A\\", "B"));
  EXPECT_TRUE(Exclusions().empty());
}

TEST(Exclusions, TellWhatAWalkWouldLeaveOutOnTheWay) {
  Exclusions exclusions({".git", "build/*"}, PathStyle::posix);
  EXPECT_TRUE(exclusions.excludes_on_the_way("src/.git/config"));
  EXPECT_TRUE(exclusions.excludes_on_the_way("build/sub/deep/file"));
  EXPECT_FALSE(exclusions.excludes_on_the_way("build"));
  EXPECT_FALSE(exclusions.excludes_on_the_way("src/build/x"));
}

TEST(ExclusionFile, TakesOnePatternALineAndLeavesOutBlanksAndComments) {
  std::vector<std::string> patterns{"--exclude first"};
  read_exclusion_lines("# build output\nbuild/*\r\n\n   \n\t\n*.tmp\n #not a comment\nlast one ", patterns);
  EXPECT_EQ(patterns,
            (std::vector<std::string>{"--exclude first", "build/*", "*.tmp", " #not a comment", "last one "}));
}

TEST(ExclusionFile, IsReadBelowTheCurrentDirectoryWhenNotRooted) {
  g_fake_file_system = {};
  g_fake_file_system.add_file("/list", "a\n#b\nc\n");
  std::vector<std::string> patterns;
  EXPECT_EQ(read_exclusion_file("list", PathStyle::posix, patterns), "");
  EXPECT_EQ(read_exclusion_file("/list", PathStyle::posix, patterns), "");
  EXPECT_EQ(patterns, (std::vector<std::string>{"a", "c", "a", "c"}));
  EXPECT_EQ(read_exclusion_file("/missing", PathStyle::posix, patterns),
            "verlix: can't read the exclusion file /missing: No such file or directory\n");
  EXPECT_EQ(patterns.size(), 4u);
  g_fake_file_system = {};
}

// A file read to its end takes memory with every line: a line past a list's
// longest ends the reading, as a list's does, with none of its patterns taken.
TEST(ExclusionFile, ALineTooLongEndsTheReading) {
  g_fake_file_system = {};
  g_fake_file_system.add_file("/list", "a\n" + std::string(LONGEST_LIST_LINE, 'x') + "\nb\n" +
                                           std::string(LONGEST_LIST_LINE + 1, 'x') + "\nc\n");
  std::vector<std::string> patterns{"--exclude first"};
  EXPECT_EQ(read_exclusion_file("/list", PathStyle::posix, patterns),
            "verlix: /list:4: line longer than 262144 bytes; the list is read no further\n");
  EXPECT_EQ(patterns, (std::vector<std::string>{"--exclude first"}));
  g_fake_file_system = {};
}

// Every file of the tree holds its own name.
std::string listed(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  return line(crc_hex(name), name.size(), path);
}

std::string listed(std::initializer_list<const char*> paths) {
  std::string lines;
  for (const char* path : paths) lines += listed(path);
  return lines;
}

std::string no_match(const std::string& pattern, const std::string& directory) {
  return "No files matching filespec '" + pattern + "' in directory " + directory + "\n";
}

class Excluding : public FakeWalkTest {
 protected:
  void SetUp() override {
    for (const char* path : {"/t/a.txt", "/t/B.TMP", "/t/keep.c", "/t/build/out.o", "/t/build/sub/x.o", "/t/src/main.c",
                             "/t/src/build/gen.c", "/t/src/node_modules/m.js", "/t/node_modules/n.js", "/t/lib.c/x.h",
                             "/t/docs/only.tmp"}) {
      std::string name(path);
      fs.add_file(name, name.substr(name.rfind('/') + 1));
    }
  }

  std::string walk_excluding(std::vector<std::string> patterns, const std::string& pattern = "*.*",
                             OptionFlags options = 0) {
    exclusions = std::move(patterns);
    std::string output = walk("/t/", pattern, options);
    exclusions.clear();
    return output;
  }
};

TEST_P(Excluding, LeavesOutFilesAndDirectoriesByNameOrRelativePath) {
  const struct {
    std::vector<std::string> exclusions;
    std::string pattern;
    OptionFlags options;
    std::string output;
  } cases[] = {
      {{"*.tmp"},
       "*.*",
       0,
       listed({"/t/a.txt", "/t/keep.c", "/t/build/out.o", "/t/build/sub/x.o", "/t/src/main.c", "/t/src/build/gen.c",
               "/t/src/node_modules/m.js", "/t/node_modules/n.js", "/t/lib.c/x.h"})},
      // A directory's name: not entered, at any level, and no message.
      {{"BUILD", "node_modules", "*.c"}, "*.*", 0, listed({"/t/a.txt", "/t/B.TMP", "/t/docs/only.tmp"})},
      // Relative paths: anchored at the start, '*' within one part.
      {{"build/*", "*/node_modules"},
       "*.*",
       0,
       listed({"/t/a.txt", "/t/B.TMP", "/t/keep.c", "/t/src/main.c", "/t/src/build/gen.c", "/t/node_modules/n.js",
               "/t/lib.c/x.h", "/t/docs/only.tmp"})},
      {{"src/build", "b*/s*", "/docs/"},
       "*.*",
       0,
       listed({"/t/a.txt", "/t/B.TMP", "/t/keep.c", "/t/build/out.o", "/t/src/main.c", "/t/src/node_modules/m.js",
               "/t/node_modules/n.js", "/t/lib.c/x.h"})},
      // Everything excluded: nothing was looked for, so nothing is missing.
      {{"*"}, "*.*", 0, ""},
      {{"keep.c"}, "*.c", 0, no_match("*.c", "/t/lib.c/")},
      {{"keep.c", "lib.c"}, "*.c", 0, ""},
      {{"*.txt"}, "*.*", OPT_NO_RECURSE, listed({"/t/B.TMP", "/t/keep.c"})},
      // Directories the pattern selects are listed in full, less what is excluded.
      {{"src/build", "main.*"}, "s*", OPT_DIR_PATTERN, listed({"/t/src/node_modules/m.js"})},
      {{"node_modules"}, "SRC", 0, listed({"/t/src/main.c", "/t/src/build/gen.c"})},
      // Below a directory the argument names, paths start at that directory.
      {{"build/*"}, "src", 0, listed({"/t/src/main.c", "/t/src/node_modules/m.js"})},
      {{"src"}, "src", 0, ""},
      // Sorted: the same files, in key order.
      {{"build", "*.txt", "lib.c"},
       "*.*",
       OPT_SORT,
       lowercased(listed({"/t/B.TMP", "/t/docs/only.tmp", "/t/keep.c", "/t/node_modules/n.js", "/t/src/main.c",
                          "/t/src/node_modules/m.js"}))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walk_excluding(c.exclusions, c.pattern, c.options), c.output)
        << c.exclusions[0] << " '" << c.pattern << "' options " << int(c.options);
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The path a line of the fake tree's listing names, below /t/.
std::string relative_path_of(const std::string& line) {
  size_t start = line.find("/t/");
  return line.substr(start + 3);
}

// Whether `path`, below /t/ and lowercased, is one of `left_out` or lies in
// one of its directories (those that end in '/').
bool is_left_out(const std::string& path, const std::vector<std::string>& left_out) {
  for (const std::string& entry : left_out) {
    const std::string folded = lowercased(entry);
    if (path == folded || (folded.ends_with('/') && path.starts_with(folded))) return true;
  }
  return false;
}

// Each set of exclusions leaves out the files and directories written beside
// it, and nothing else: not a line more (no directory message appears where
// the excluded entries matched) and not a line less.
TEST_P(Excluding, OnlyEverRemovesTheLinesOfWhatIsExcluded) {
  const struct {
    std::vector<std::string> patterns;
    std::vector<std::string> left_out;
  } exclusion_sets[] = {
      {{"*.tmp"}, {"B.TMP", "docs/only.tmp"}},
      {{"build"}, {"build/", "src/build/"}},
      {{"build/*"}, {"build/out.o", "build/sub/"}},
      {{"*/node_modules", "*.txt"}, {"src/node_modules/", "a.txt"}},
      {{"lib.c"}, {"lib.c/"}},
      {{"src/*", "keep.c"}, {"src/main.c", "src/build/", "src/node_modules/", "keep.c"}},
      {{"*"}, {"a.txt", "B.TMP", "keep.c", "build/", "src/", "node_modules/", "lib.c/", "docs/"}},
  };
  for (const char* pattern : {"*.*", "*.c", "s*"}) {
    for (OptionFlags options : {OptionFlags(0), OPT_SORT, OPT_NO_RECURSE, OPT_DIR_PATTERN, OPT_LOWERCASE}) {
      const std::vector<std::string> whole = lines_of(walk("/t/", pattern, options));
      for (const auto& set : exclusion_sets) {
        std::vector<std::string> expected;
        for (const std::string& line : whole)
          if (!is_left_out(lowercased(relative_path_of(line)), set.left_out)) expected.push_back(line);
        EXPECT_EQ(lines_of(walk_excluding(set.patterns, pattern, options)), expected)
            << set.patterns[0] << " '" << pattern << "' options " << int(options);
      }
    }
  }
}

class OneFileSystem : public FakeWalkTest {
 protected:
  void SetUp() override {
    for (const char* path : {"/m/a", "/m/mnt/b", "/m/mnt/inner/c", "/m/other/d"}) {
      std::string name(path);
      fs.add_file(name, name.substr(name.rfind('/') + 1));
    }
    fs.nodes["/m/mnt"].file_system = 1;
    fs.nodes["/m/mnt/inner"].file_system = 1;
    one_file_system = true;
  }
};

TEST_P(OneFileSystem, EntersNoDirectoryOnAnotherFileSystemThanTheStart) {
  const struct {
    std::string directory;
    std::string pattern;
    OptionFlags options;
    std::string output;
  } cases[] = {
      {"/m/", "*.*", 0, listed({"/m/a", "/m/other/d"})},
      {"/m/", "*.*", OPT_SORT, listed({"/m/a", "/m/other/d"})},
      {"/m/mnt/", "*.*", 0, listed({"/m/mnt/b", "/m/mnt/inner/c"})},
      // A directory the argument names is the start.
      {"/m/", "MNT", 0, listed({"/m/mnt/b", "/m/mnt/inner/c"})},
      // One the pattern selects is not: it is skipped without a message.
      {"/m/", "mn*", OPT_DIR_PATTERN, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walk(c.directory, c.pattern, c.options), c.output) << c.directory << c.pattern;
  }
  one_file_system = false;
  EXPECT_EQ(walk("/m/"), listed({"/m/a", "/m/mnt/b", "/m/mnt/inner/c", "/m/other/d"}));
}

INSTANTIATE_FOR_THREAD_COUNTS(Excluding);
INSTANTIATE_FOR_THREAD_COUNTS(OneFileSystem);

}  // namespace
