// The compare mode on the fake platform: a table of tree pairs, each with the
// whole report expected, and which files it had to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "cli/listing_request.h"
#include "fake_walk.h"
#include "format/output.h"
#include "modes/compare.h"

namespace {

class Compare : public FakeWalkTest {
 protected:
  std::string compare(const std::string& pattern = "*.*", OptionFlags options = 0, PathStyle style = PathStyle::posix) {
    fs.output.clear();
    fs.errors.clear();
    OutputStream out(false);
    WalkRequest a = walk_request({"/a/", pattern}, options, {}, {});
    WalkRequest b = walk_request({"/b/", pattern}, options, {}, {});
    a.style = b.style = style;
    a.stamps_when_listed = b.stamps_when_listed = true;
    {
      // The run's descriptors, as a compare of the tool sets them aside.
      CompareDescriptors descriptors(threads_);
      descriptors.count(a, b);
      OrderedChecksums checksums(threads_, {}, &descriptors.files());
      tally_ = compare_trees(a, b, checksum_mode_of(options), out, checksums, Shard{});
    }
    out.flush();
    expect_files_read_as_the_count_says();
    return fs.output;
  }

  CompareTally tally_;

  // The same file on both sides.
  void both(const std::string& relative, const std::string& contents) {
    fs.add_file("/a/" + relative, contents);
    fs.add_file("/b/" + relative, contents);
  }
};

std::string summary(int compared, int differ, int only_a, int only_b, int errors, int moved = 0) {
  return "compared " + std::to_string(compared) + " files: " + std::to_string(differ) + " differ, " +
         std::to_string(only_a) + " only in A, " + std::to_string(only_b) + " only in B, " + std::to_string(moved) +
         " moved, " + std::to_string(errors) + " errors\n";
}

TEST_P(Compare, ReportsEachKindOfDifferenceInPathOrder) {
  const struct {
    const char* name;
    std::function<void()> make;
    std::string output;
  } cases[] = {
      {"identical",
       [this] {
         both("x", "abc");
         both("sub/deeper/y", "hello");
         both("empty", "");
       },
       summary(3, 0, 0, 0, 0)},
      {"one byte changed, size kept",
       [this] {
         fs.add_file("/a/f", "abc");
         fs.add_file("/b/f", "abd");
       },
       "differs: A 352441c2 3, B ab40d461 3   f\n" + summary(1, 1, 0, 0, 0)},
      {"size changed",
       [this] {
         fs.add_file("/a/f", "abc");
         fs.add_file("/b/f", "abcd");
       },
       "differs: A -------- 3, B -------- 4   f\n" + summary(1, 1, 0, 0, 0)},
      {"only on one side, in byte order of the relative paths",
       [this] {
         fs.add_file("/b/z", "1");
         both("m", "2");
         fs.add_file("/a/sub/a", "3");
         fs.add_file("/a/B", "4");
       },
       "only in A   B\nonly in A   sub/a\nonly in B   z\n" + summary(1, 0, 2, 1, 0)},
      {"a file against a directory stands for the directory's files",
       [this] {
         fs.add_file("/a/x", "file");
         fs.add_file("/b/x/inner", "1");
         fs.add_file("/b/x/deeper/more", "2");
         fs.add_directory("/a/y");
         fs.add_file("/a/y/in", "3");
         fs.add_file("/b/y", "4");
         fs.add_file("/a/e", "5");
         fs.add_directory("/b/e");
       },
       "file in A, directory in B   e\nfile in A, directory in B   x\ndirectory in A, file in B   y\n" +
           summary(0, 3, 0, 0, 0)},
      {"unreadable on one side",
       [this] {
         both("bad", "abc");
         fs.read_fails_at["/b/bad"] = 1;
         fs.add_file("/a/odd", "abc");
         fs.add_special("/b/odd", EntryKind::special, 3);
       },
       "unreadable in B (Input/output error)   bad\nfile in A, special file in B   odd\n" + summary(2, 1, 0, 0, 1)},
      {"names that differ in case only are different files, a rename a move",
       [this] {
         fs.add_file("/a/xt_CONNMARK.h", "1");
         fs.add_file("/a/xt_connmark.h", "2");
         fs.add_file("/b/xt_connmark.h", "2");
         fs.add_file("/b/xt_CONNMARK.h", "1");
         fs.add_file("/b/Readme", "3");
         fs.add_file("/a/README", "3");
       },
       "moved   README -> Readme\n" + summary(2, 0, 0, 0, 0, 1)},
      {"empty trees",
       [this] {
         fs.add_directory("/a");
         fs.add_directory("/b");
       },
       summary(0, 0, 0, 0, 0)},
      {"a regular file against a special file differs in kind",
       [this] {
         fs.add_file("/a/p", "");
         fs.add_special("/b/p", EntryKind::special, 0);
         fs.add_special("/a/q", EntryKind::special, 0);
         fs.add_file("/b/q", "abc");
         fs.add_special("/a/r", EntryKind::special, 0);
         fs.add_special("/b/r", EntryKind::special, 0);
       },
       "file in A, special file in B   p\nspecial file in A, file in B   q\n" + summary(3, 2, 0, 0, 0)},
      {"a file only in A and one only in B with the same content moved",
       [this] {
         fs.add_file("/a/old/name", "abc");
         fs.add_file("/b/new/name", "abc");
         fs.add_file("/a/x", "abc");
         fs.add_file("/b/y", "abd");
         both("kept", "abc");
       },
       "moved   old/name -> new/name\nonly in A   x\nonly in B   y\n" + summary(1, 0, 1, 1, 0, 1)},
      {"several candidates pair in path order",
       [this] {
         fs.add_file("/a/d2", "same");
         fs.add_file("/a/d1", "same");
         fs.add_file("/b/n3", "same");
         fs.add_file("/b/n1", "same");
         fs.add_file("/b/n2", "same");
       },
       "moved   d1 -> n1\nmoved   d2 -> n2\nonly in B   n3\n" + summary(0, 0, 0, 1, 0, 2)},
  };
  for (const auto& c : cases) {
    reset();
    c.make();
    EXPECT_EQ(compare(), c.output) << c.name;
  }
}

TEST_P(Compare, ReadsOnlyFilesOfEqualSize) {
  fs.add_file("/a/same", "abc");
  fs.add_file("/b/same", "abc");
  fs.add_file("/a/longer", "abc");
  fs.add_file("/b/longer", "abcdef");
  fs.add_file("/a/empty", "");
  fs.add_file("/b/empty", "");
  compare();
  // Both trees are read at once, so the two may open in either order.
  std::sort(fs.opened_files.begin(), fs.opened_files.end());
  EXPECT_EQ(fs.opened_files, (std::vector<std::string>{"/a/same", "/b/same"}));
  EXPECT_FALSE(fs.reading_threads.empty());
}

// Only files of a size that the other side's unpaired files have are read
// to find moves.
TEST_P(Compare, ReadsForMovesOnlyFilesWhoseSizeTheOtherSideHas) {
  fs.add_file("/a/gone", "abc");
  fs.add_file("/a/longer", "abcdef");
  fs.add_file("/b/came", "xyz");
  fs.add_file("/b/longest", "abcdefghi");
  EXPECT_EQ(compare(),
            "only in B   came\nonly in A   gone\nonly in A   longer\nonly in B   longest\n" + summary(0, 0, 2, 2, 0));
  std::sort(fs.opened_files.begin(), fs.opened_files.end());
  EXPECT_EQ(fs.opened_files, (std::vector<std::string>{"/a/gone", "/b/came"}));
}

// A side that can't be found is not compared: a message, nothing printed.
TEST_P(Compare, APathThatIsNotThereComparesNothing) {
  fs.add_file("/b/x", "1");
  EXPECT_EQ(compare(), "");
  EXPECT_TRUE(tally_.not_found);
  EXPECT_EQ(fs.errors, "verlix: can't find the directory /a/: No such file or directory\n");
  fs.add_file("/a/x", "1");
  EXPECT_EQ(compare("nothing-here"), "");
  EXPECT_TRUE(tally_.not_found);
  EXPECT_EQ(fs.errors, "verlix: can't find /a/nothing-here\n");
  // A pattern with wildcards may select nothing on both sides: the trees agree.
  EXPECT_EQ(compare("*.none"), summary(0, 0, 0, 0, 0));
  EXPECT_FALSE(tally_.not_found);
}

TEST_P(Compare, SelectsFilesAsTheListingDoes) {
  for (const char* side : {"/a/", "/b/"}) {
    fs.add_file(std::string(side) + "k.txt", "1");
    fs.add_file(std::string(side) + "PC1/m.txt", side);
    fs.add_file(std::string(side) + "PC1/n.c", side);
  }
  fs.add_file("/a/sub/new.txt", "2");  // not entered: "sub" does not match
  fs.add_file("/a/dir.txt/new.txt", "2");
  fs.add_file("/b/x.c", "3");
  EXPECT_EQ(compare("*.txt"), "only in A   dir.txt/new.txt\n" + summary(1, 0, 1, 0, 0));
  EXPECT_EQ(compare("*.*", OPT_NO_RECURSE), "only in B   x.c\n" + summary(1, 0, 0, 1, 0));
  EXPECT_EQ(compare("PC*", OPT_DIR_PATTERN),
            "differs: A 1b67bf70 3, B 304aecb3 3   PC1/m.txt\ndiffers: A 1b67bf70 3, B 304aecb3 3   PC1/n.c\n" +
                summary(2, 2, 0, 0, 0));
}

TEST_P(Compare, EscapesNamesWithControlBytes) {
  fs.add_file("/a/x\ny", "1");
  fs.add_directory("/b");
  EXPECT_EQ(compare(), "\\only in A   x\\ny\n" + summary(0, 0, 1, 0, 0));
}

// The trees are walked in step, and a pair is read as soon as it is known:
// with one thread before the walks go on into the directories after it, with
// workers while the walks go on, which here take a while over each directory.
TEST_P(Compare, ReadsAPairBeforeTheWalksGoOn) {
  both("first", "1");
  std::string deep = "later";
  for (int depth = 0; depth < 20; ++depth) deep += "/d" + std::to_string(depth);
  both(deep + "/last", "2");
  fs.directory_open_time = std::chrono::milliseconds(threads_ == 1 ? 0 : 5);
  std::vector<std::string> opened_before;
  fs.after_listing["/b/" + deep + "/last"] = [&] { opened_before = fs.opened_files; };
  EXPECT_EQ(compare(), summary(2, 0, 0, 0, 0));
  // With workers, the two sides' files may open in either order.
  if (threads_ > 1) std::sort(opened_before.begin(), opened_before.end());
  EXPECT_EQ(opened_before, (std::vector<std::string>{"/a/first", "/b/first"}));
}

// Lines come in path order whatever the depth where a file faces a
// directory: the directory's files are not listed, its unreadable
// directories are, and the pairs around them are read.
TEST_P(Compare, AFileAgainstADirectoryAtDepth) {
  fs.add_file("/a/d/e/f", "file");
  fs.add_file("/b/d/e/f/inner", "1");
  fs.add_file("/b/d/e/f/gone/x", "2");
  fs.after_listing["/b/d/e/f/gone"] = [&] { fs.remove("/b/d/e/f/gone"); };
  fs.add_file("/a/d/e/f.txt", "abc");
  fs.add_file("/b/d/e/f.txt", "abd");
  fs.add_file("/a/d/e/f0", "abc");
  fs.add_file("/b/d/e/f0", "abe");
  fs.add_file("/a/d/k/in", "3");
  fs.add_file("/a/d/k/deeper/more", "4");
  fs.add_file("/b/d/k", "3");
  both("d/z", "same");
  EXPECT_EQ(compare(),
            "file in A, directory in B   d/e/f\n"
            "differs: A 352441c2 3, B ab40d461 3   d/e/f.txt\n"
            "unreadable directory in B   /b/d/e/f/gone/\n"
            "differs: A 352441c2 3, B dc47e4f7 3   d/e/f0\n"
            "directory in A, file in B   d/k\n" +
                summary(3, 4, 0, 0, 1));
}

// What comes after a file only in one tree waits for the moves and then
// comes in its turn.
TEST_P(Compare, LinesAfterAFileOnlyInOneTreeKeepTheirOrder) {
  fs.add_file("/a/a/gone", "abc");
  fs.add_file("/a/m", "1");
  fs.add_file("/b/m", "2");
  fs.add_file("/a/n", "1");
  fs.add_file("/b/n", "12");
  fs.add_file("/b/o", "x");
  fs.add_file("/b/z/came", "abc");
  EXPECT_EQ(compare(),
            "moved   a/gone -> z/came\n"
            "differs: A 83dcefb7 1, B 1ad5be0d 1   m\n"
            "differs: A -------- 1, B -------- 2   n\n"
            "only in B   o\n" +
                summary(2, 2, 0, 1, 0, 1));
}

// In the Windows style, names pair ignoring case at every depth, and
// directories whose names differ in case alone are one directory, their
// files in the order of their paths.
TEST_P(Compare, DirectoriesThatDifferInCaseAloneAreOneInTheWindowsStyle) {
  fs.add_file("/a/Sub/a", "1");
  fs.add_file("/a/sub/b", "2");
  fs.add_file("/a/Sub/c", "3");
  fs.add_file("/a/sub/D/e", "4");
  fs.add_file("/a/Sub/d/f", "5");
  fs.add_file("/b/SUB/A", "6");
  fs.add_file("/b/SUB/b", "7");
  fs.add_file("/b/SUB/C", "8");
  fs.add_file("/b/SUB/d/E", "9");
  fs.add_file("/b/SUB/d/F", "0");
  fs.add_file("/b/x", "1");
  fs.windows_names = true;
  EXPECT_EQ(compare("*.*", 0, PathStyle::windows),
            "differs: A 83dcefb7 1, B 1db87a14 1   Sub\\a\n"
            "differs: A 1ad5be0d 1, B 6abf4a82 1   sub\\b\n"
            "differs: A 6dd28e9b 1, B fa005713 1   Sub\\c\n"
            "differs: A f3b61b38 1, B 8d076785 1   sub\\D\\e\n"
            "differs: A 84b12bae 1, B f4dbdf21 1   Sub\\d\\f\n"
            "only in B   x\n" +
                summary(5, 5, 0, 1, 0));
}

// Few descriptors are no file's or directory's fault: the walks read ahead
// of the pairing hold none between their reads, and a directory that finds
// none free waits for the files in flight, so the report is that of
// plentiful descriptors, at the top and without recursion as well.
TEST_P(Compare, FewDescriptorsGiveTheReportOfPlentifulOnes) {
  for (int directory = 0; directory < 12; ++directory) {
    for (int file = 0; file < 15; ++file) {
      const std::string path = std::to_string(directory) + "/" + std::to_string(file % 3) + "/f" + std::to_string(file);
      std::string contents(size_t(file) + 1, char('a' + directory));
      fs.add_file("/a/" + path, contents);
      // Every fifth differs in its last byte, every seventh is in A alone.
      if (file % 5 == 4) contents.back() = '!';
      if (file % 7 != 6) fs.add_file("/b/" + path, contents);
    }
    // A file against a directory, and a file moved.
    fs.add_file("/a/" + std::to_string(directory) + "/x", "x");
    fs.add_file("/b/" + std::to_string(directory) + "/x/y", "y");
    fs.add_file("/a/" + std::to_string(directory) + "/gone", "moved " + std::to_string(directory));
    fs.add_file("/b/" + std::to_string(directory) + "/came", "moved " + std::to_string(directory));
  }
  // At the top, where a walk without recursion looks into B's "t" to see it is a directory.
  both("s", "s");
  fs.add_file("/a/t", "t");
  fs.add_file("/b/t/u", "u");
  for (OptionFlags options : {OptionFlags{0}, OPT_NO_RECURSE}) {
    SCOPED_TRACE(int(options));
    const std::string expected = compare("*.*", options);
    // A directory of each tree and a file: what one thread needs.
    fs.most_descriptors = 3;
    const std::string compared = compare("*.*", options);
    fs.most_descriptors = INT_MAX;
    EXPECT_EQ(compared, expected);
    EXPECT_EQ(expected.find("unreadable"), std::string::npos);
  }
}

INSTANTIATE_FOR_THREAD_COUNTS(Compare);

}  // namespace
