// Runs the built verlix with option s on a small tree and compares the whole
// sorted output: byte order, case, equal keys, option groups and messages.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

TEST(SortedListing, PrintsEachArgumentsFilesInKeyOrder) {
  ScratchTree tree;
  tree.file("s/a.txt", "a");
  tree.file("s/a/z.txt", "hello");
  tree.file("s/a/c.txt", "one");
  tree.file("s/a_b.txt", "abc");
  tree.file("s/B.TXT", "two");
  tree.file("s/Dup", "x");
  tree.file("s/dup", "three");
  tree.file("s/zz", "\x9d\x0a\xd9\x6d");
  tree.file("s/\xC3\xA9t\xC3\xA9", "a");
  tree.file("s/Empty", "");
  tree.symlink(tree.path("missing"), "s/Broken");
  tree.directory("s/only/deeper");
  // The scratch root has upper-case letters: keys show it lowercased, while
  // the files are still found by their real names.
  const std::string s = tree.path("s/");
  const std::string key = lowercased(s);

  // Files with equal keys come in the order the walk met them.
  std::string dups;
  for (const std::string& name : readdir_order(s)) {
    if (name == "Dup") dups += line("8cdc1683", 1, key + "dup");
    if (name == "dup") dups += line("46c5d8f5", 5, key + "dup");
  }
  const std::string a_txt = line("e8b7be43", 1, key + "a.txt");
  const std::string a_c = line("7a6c86f1", 3, key + "a/c.txt");
  const std::string a_z = line("3610a686", 5, key + "a/z.txt");
  const std::string a_b = line("352441c2", 3, key + "a_b.txt");
  const std::string b_txt = line("11ca8a66", 3, key + "b.txt");
  const std::string top_rest = "Error encountered reading the file " + key + "broken\n" + dups + "Skipping file " +
                               key + "empty - size is zero bytes in length\n" + line("00000000", 4, key + "zz") +
                               line("e8b7be43", 1, key + "\xC3\xA9t\xC3\xA9");
  const std::string whole = a_txt + a_c + a_z + a_b + b_txt + top_rest;

  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      // '.' < '/' < '_', a byte from 0x80 up after every ASCII one, B.TXT as b.txt.
      {{"-s", "s/"}, whole},
      {{"-sl", "s/"}, whole},
      {{"-rs", "s/"}, a_txt + a_b + b_txt + top_rest},
      {{"-ds", "s/A*"}, a_txt + a_c + a_z + a_b},
      // The walker's message for the sub-directory comes before every sorted line.
      {{"-s", "s/A*"}, "No files matching filespec 'A*' in directory " + s + "a/\n" + a_txt + a_b},
      // Only sub-directories, or nothing found: no sorted line.
      {{"-s", "s/only/"}, ""},
      {{"-s", "s/nomatch*"}, "No files matching filespec 'nomatch*' in directory " + s + "\n"},
      // One listing per path argument; s holds until the next option argument.
      {{"-s", "s/a_b.txt", "s/a/"}, a_b + a_c + a_z},
      {{"-s", "s/a/", "-l", "s/B.TXT"}, a_c + a_z + b_txt},
      {{"-s", "s/B.TXT", "-", "s/B.TXT"}, b_txt + line("11ca8a66", 3, s + "B.TXT")},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(run.status, 0) << c.arguments[0] << " " << c.arguments[1];
  }
}

// Directories whose names differ only in case are listed as one, their files
// interleaved by key, and equal keys in the order the walk met them.
TEST(SortedListing, MergesDirectoriesThatDifferOnlyInCase) {
  ScratchTree tree;
  tree.file("m/Sub/b", "one");
  tree.file("m/sub/a", "two");
  tree.file("m/sub/B", "three");
  tree.file("m/Sub/Deep/x", "hello");
  tree.file("m/sub/deep/w", "a");
  tree.file("m/sub.txt", "abc");
  tree.file("m/sub_z", "abc");
  const std::string key = lowercased(tree.path("m/"));
  std::string ties;
  for (const std::string& name : readdir_order(tree.path("m/"))) {
    if (name == "Sub") ties += line("7a6c86f1", 3, key + "sub/b");
    if (name == "sub") ties += line("46c5d8f5", 5, key + "sub/b");
  }
  RunResult run = run_verlix({"-s", "m/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + line("352441c2", 3, key + "sub.txt") + line("11ca8a66", 3, key + "sub/a") + ties +
                            line("e8b7be43", 1, key + "sub/deep/w") + line("3610a686", 5, key + "sub/deep/x") +
                            line("352441c2", 3, key + "sub_z"));
  EXPECT_EQ(run.status, 0);
}

// Far more names that fold alike than a sort handles by insertion (16),
// files and directories: every key is equal, so the sorted listing is the
// walk's, lowercased; an unstable sort would shuffle them.
TEST(SortedListing, KeepsTheWalksOrderAmongManyEqualKeys) {
  ScratchTree tree;
  for (unsigned variant = 0; variant < 256; ++variant) {
    std::string name = "abcdefgh";
    for (unsigned letter = 0; letter < name.size(); ++letter)
      if (variant & (1u << letter)) name[letter] = static_cast<char>(name[letter] - 'a' + 'A');
    tree.file("files/" + name, name);
    if (variant < 64) tree.file("dirs/" + name.substr(0, 6) + "/f", name);
  }
  for (const char* folder : {"files/", "dirs/"}) {
    RunResult walked = run_verlix({folder}, tree.root());
    RunResult sorted = run_verlix({"-s", folder}, tree.root());
    ASSERT_TRUE(walked.output.starts_with(HEADER));
    EXPECT_EQ(sorted.output, HEADER + lowercased(walked.output.substr(std::string(HEADER).size()))) << folder;
    EXPECT_EQ(sorted.status, 0);
  }
}

}  // namespace
