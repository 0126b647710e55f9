// --exclude, --exclude-from and --one-file-system run on real trees: sorted
// listings and compares, so the order is the same on every file system,
// compared whole.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// Runs verlix in a small tree of six files and compares the output whole. Each file holds its own
// relative path as its content, so the expected CRC and size of a line follow from the path alone
// and no table of checksums is needed. The tests only add to the tree or change one file of it,
// and each gets a fresh one.
class ExcludeOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path :
         {"src/a.c", "src/X.TMP", "src/build/out.o", "src/lib/b.c", "src/lib/build/gen.c", "src/node_modules/m.js"})
      tree.file(path, path);
  }

  // The sorted listing line of the file at `relative`, which holds its own path.
  std::string listed(const std::string& relative) const {
    // The CRC is taken over the path as written and only the printed path is lowercased, as a
    // sorted listing prints it. For src/X.TMP the content keeps its capitals while the line ends
    // in src/x.tmp, which also puts it last.
    return line(crc_hex(relative), relative.size(), lowercased(tree.path(relative)));
  }

  ScratchTree tree;
};

TEST_F(ExcludeOptions, LeaveOutWhatThePatternsOnTheLineAndInAFileName) {
  // Only node_modules and lib/build are patterns here. The comment, the empty line and the line of
  // spaces must have no effect, and the CR before the line end must not become part of the name.
  tree.file("patterns", "# generated files\nnode_modules\r\n\n   \nlib/build\n");
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-s", "src/"},
       listed("src/a.c") + listed("src/build/out.o") + listed("src/lib/b.c") + listed("src/lib/build/gen.c") +
           listed("src/node_modules/m.js") + listed("src/X.TMP")},
      // Long options anywhere on the line, for every group.
      {{"--exclude", "*.tmp", "-s", "src/", "--exclude=build/*"},
       listed("src/a.c") + listed("src/lib/b.c") + listed("src/lib/build/gen.c") + listed("src/node_modules/m.js")},
      {{"--exclude", "BUILD", "-s", "src/lib/", "-s", "src/"},
       listed("src/lib/b.c") + listed("src/a.c") + listed("src/lib/b.c") + listed("src/node_modules/m.js") +
           listed("src/X.TMP")},
      {{"--exclude-from", "patterns", "--exclude", "*.c", "-s", "src/"},
       listed("src/build/out.o") + listed("src/X.TMP")},
      {{"--exclude-from=" + tree.path("patterns"), "-s", "src/"},
       listed("src/a.c") + listed("src/build/out.o") + listed("src/lib/b.c") + listed("src/X.TMP")},
      // Nothing left where something matched: no message.
      {{"--exclude", "*", "src/"}, ""},
      {{"--exclude", "*", "src/*.c"}, ""},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    // The header is expected even where the patterns leave no file to list.
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, 0);
  }
}

// An empty value after the equals sign counts as no pattern at all, and an exclusion file that is
// a directory fails as a missing one does, with its own system error.
TEST_F(ExcludeOptions, RefuseOptionsWithoutWhatTheyNeed) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"src/", "--exclude"}, "verlix: --exclude takes a pattern\n"},
      {{"--exclude=", "src/"}, "verlix: --exclude takes a pattern\n"},
      {{"--exclude-from", "missing", "src/"},
       "verlix: can't read the exclusion file missing: " + std::string(std::strerror(ENOENT)) + "\n"},
      {{"--exclude-from", "src", "src/"},
       "verlix: can't read the exclusion file src: " + std::string(std::strerror(EISDIR)) + "\n"},
      {{"--one-file-system=yes", "src/"}, "verlix: '--one-file-system' takes no value\n"},
      {{"--format", "xml", "src/"}, "verlix: --format takes 'listing', 'sfv', 'jsonl' or 'bsd'\n"},
      {{"src/", "--format"}, "verlix: --format takes 'listing', 'sfv', 'jsonl' or 'bsd'\n"},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    // No header either: the options are refused before a listing begins.
    EXPECT_EQ(run.output, "") << c.arguments[0];
    EXPECT_EQ(run.errors, c.error) << c.arguments[0];
    EXPECT_EQ(run.status, 7) << c.arguments[0];
  }
}

TEST_F(ExcludeOptions, CheckSkipsAndCountsTheLinesOfWhatTheyLeaveOut) {
  // The list has to be made before b.c changes, so that its line holds the CRC of the old content.
  tree.file("list", run_verlix({"-s", "src/"}, tree.root()).output);
  tree.file("src/lib/b.c", "changed");
  // The pattern lib covers src/lib/b.c and src/lib/build/gen.c, so the changed file is not read as
  // a failure: three lines are OK and the status is 0.
  RunResult run = run_verlix({"--check", "list", "--exclude", "lib", "--exclude", "*.TMP"}, tree.root());
  EXPECT_EQ(run.output, lowercased(tree.path("src/a.c")) + ": OK\n" + lowercased(tree.path("src/build/out.o")) +
                            ": OK\n" + lowercased(tree.path("src/node_modules/m.js")) + ": OK\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
  // With build left out instead, the changed src/lib/b.c is among the lines checked.
  RunResult all = run_verlix({"--check", "list", "--exclude", "build"}, tree.root());
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.errors.find("FAILED"), std::string::npos);
  // The two are src/build/out.o and src/lib/build/gen.c.
  EXPECT_NE(all.errors.find(", 2 excluded\n"), std::string::npos) << all.errors;
}

TEST(ExcludeCompare, LeavesOutTheSameOnBothSides) {
  ScratchTree tree;
  // path + 1 skips the letter of the side, so a/same and b/same both hold "/same" and compare as
  // equal.
  for (const char* path : {"a/same", "b/same", "a/tmp/new", "b/x.tmp", "b/sub/tmp"}) tree.file(path, path + 1);
  RunResult whole = run_verlix({"--compare", "a/", "b/"}, tree.root());
  EXPECT_EQ(whole.output,
            "only in B   sub/tmp\nonly in A   tmp/new\nonly in B   x.tmp\n"
            "compared 1 files: 0 differ, 1 only in A, 2 only in B, 0 moved, 0 errors\n");
  EXPECT_EQ(whole.status, 1);
  // Paths start below each named directory, as the compare pairs them.
  RunResult excluded = run_verlix({"--compare", "--exclude", "tmp/*", "a", "b", "--exclude=*.TMP"}, tree.root());
  EXPECT_EQ(excluded.output,
            "only in B   sub/tmp\ncompared 1 files: 0 differ, 0 only in A, 1 only in B, 0 moved, 0 errors\n");
  EXPECT_EQ(excluded.status, 1);
  // Without a slash, tmp fits both the directory in A and the file sub/tmp in B. Only the equal
  // pair is left, hence status 0.
  RunResult by_name = run_verlix({"--compare", "--exclude", "tmp", "--exclude", "*.tmp", "a/", "b/"}, tree.root());
  EXPECT_EQ(by_name.status, 0);
}

// A tmpfs mounted at `path` for the life of the object, where the process may mount.
class TmpfsMount {
 public:
  // A failed mount is kept as its errno instead of failing here, so that the test can skip itself
  // and say why.
  explicit TmpfsMount(const std::string& path) : path_(path) {
    if (mount("verlix-test", path.c_str(), "tmpfs", 0, "size=1m") != 0) error_ = errno;
  }
  ~TmpfsMount() {
    // Unmounts only what this object mounted. MNT_DETACH takes the mount out of the tree even
    // while something still uses it.
    if (error_ == 0) umount2(path_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same path a second time.
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  int error() const { return error_; }

 private:
  std::string path_;
  int error_ = 0;
};

TEST(OneFileSystemOption, LeavesOutAFileSystemMountedInTheTree) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  ScratchTree tree;
  tree.file("top/a", "top/a");
  // Written before the mount, this makes the mount point and is then covered by the tmpfs, so no
  // listing may show it.
  tree.file("top/mnt/hidden", "under the mount");
  // Declared after the tree, so it is destroyed first and the tmpfs is gone before the tree is.
  TmpfsMount mounted(tree.path("top/mnt"));
  // Root may still be refused the mount, as in a container without that capability.
  if (mounted.error() != 0) GTEST_SKIP() << "mounting a tmpfs failed: " << std::strerror(mounted.error());
  tree.file("top/mnt/b", "top/mnt/b");
  tree.file("top/mnt/sub/c", "top/mnt/sub/c");
  const auto listed = [&](const std::string& relative) {
    return line(crc_hex(relative), relative.size(), lowercased(tree.path(relative)));
  };
  const std::string mounted_files = listed("top/mnt/b") + listed("top/mnt/sub/c");
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-s", "top/"}, listed("top/a") + mounted_files},
      {{"--one-file-system", "-s", "top/"}, listed("top/a")},
      // Walked from the mounted file system, or from the directory named, it is the one to stay on.
      {{"--one-file-system", "-s", "top/mnt/"}, mounted_files},
      {{"--one-file-system", "-s", "top/mnt"}, mounted_files},
      {{"--one-file-system", "-sd", "top/m*"}, ""},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments[0] << " " << c.arguments.back();
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
