// Any number of checksumming threads gives the output of one, byte for byte,
// on a tree of every kind of entry with messages in between.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixture.h"

namespace {

void make_random_tree(const ScratchTree& tree, unsigned seed) {
  chmod(tree.root().c_str(), 0755);
  std::mt19937 random(seed);
  const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int i = 0; i < 3000; ++i) {
    std::string directory = "r/" + std::to_string(pick(20)) + "/" + std::to_string(pick(6)) + "/";
    const std::string name = directory + "f" + std::to_string(i) + (pick(2) ? ".txt" : ".bin");
    tree.directory(directory);
    switch (pick(40)) {
      case 0: tree.file(name, ""); break;
      case 1: tree.file(name, std::string(3 << 20 | pick(4096), static_cast<char>('a' + pick(26)))); break;
      case 2: tree.symlink("missing", name); break;
      case 3: tree.symlink(tree.path("r/0"), name); break;
      default: {
        std::string contents(pick(16384), '\0');
        for (char& c : contents) c = "ab\r\n\x1a"[pick(5)];
        tree.file(name, contents);
      }
    }
  }
  tree.file("r/unreadable/secret", "abc");
  chmod(tree.path("r/unreadable").c_str(), 0);
  tree.directory("r/empty");
}

// Large files are read in pieces by several threads and their CRCs joined.
TEST(Threads, ALargeFileReadInPiecesHasTheChecksumOfItsBytes) {
  ScratchTree tree;
  std::mt19937 random(5);
  for (size_t size : {size_t{16} << 20, (size_t{37} << 20) + 5}) {
    std::string contents(size, '\0');
    for (char& c : contents) c = static_cast<char>(random());
    tree.file("big", contents);
    const std::string expected = HEADER + line(crc_hex(contents), size, tree.path("big"));
    for (const char* threads : {"1", "3", "8"})
      EXPECT_EQ(run_verlix({"--threads", threads, "big"}, tree.root()).output, expected) << size << " " << threads;
  }
}

// In ASCII mode the pieces carry whether they begin after a CR, count their
// bytes as ASCII mode does and stop the text at its first Ctrl-Z.
TEST(Threads, ALargeTextReadInPiecesHasTheChecksumOfOnePass) {
  ScratchTree tree;
  constexpr size_t PIECE = size_t{4} << 20;
  std::mt19937 random(9);
  std::string text(5 * PIECE + 77, '\0');
  for (char& c : text) c = "abc \r\n\n"[random() % 7];
  // A CR LF pair and a lone LF on either side of piece boundaries.
  text[PIECE - 1] = '\r', text[PIECE] = '\n';
  text[2 * PIECE - 1] = 'x', text[2 * PIECE] = '\n';
  text[3 * PIECE - 1] = '\r', text[3 * PIECE] = 'y';
  std::string with_ctrl_z = text;
  with_ctrl_z[3 * PIECE + 1000] = '\x1a';
  for (const std::string& contents : {text, with_ctrl_z}) {
    tree.file("text", contents);
    const std::string listed = line(crc_hex(ascii_checksummed(contents)), contents.size(), tree.path("text"));
    for (const char* threads : {"1", "3", "8"}) {
      EXPECT_EQ(run_verlix({"--threads", threads, "-a", "text"}, tree.root()).output, HEADER + listed) << threads;
      EXPECT_EQ(run_verlix({"--threads", threads, "-sa", "text"}, tree.root()).output, HEADER + lowercased(listed));
    }
  }
}

TEST(Threads, AnyCountGivesTheOutputOfOne) {
  ScratchTree tree;
  make_random_tree(tree, 11);
  for (const char* options : {"-r", "-a", "-s", "-sa", "-l"}) {
    for (const char* pattern : {"r/", "r/*.txt", "r/1*"}) {
      const RunResult one = run_verlix({"--threads", "1", options, pattern}, tree.root(), {.as_nobody = true});
      ASSERT_EQ(one.status, 0);
      for (const char* threads : {"2", "7", "32"}) {
        const RunResult many = run_verlix({"--threads", threads, options, pattern}, tree.root(), {.as_nobody = true});
        EXPECT_TRUE(many.output == one.output) << options << " " << pattern << " with " << threads << " threads";
        EXPECT_EQ(many.status, 0);
      }
    }
  }
}

}  // namespace
