// Any number of checksumming threads gives the output of one, byte for byte,
// on a tree of every kind of entry with messages in between, in the listing
// and in the modes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// The tree below `top` (which ends in '/'); one seed gives one tree.
void make_random_tree(const ScratchTree& tree, unsigned seed, const std::string& top = "r/") {
  chmod(tree.root().c_str(), 0755);
  std::mt19937 random(seed);
  const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int i = 0; i < 3000; ++i) {
    std::string directory = top + std::to_string(pick(20)) + "/" + std::to_string(pick(6)) + "/";
    const std::string name = directory + "f" + std::to_string(i) + (pick(2) ? ".txt" : ".bin");
    tree.directory(directory);
    switch (pick(40)) {
      case 0: tree.file(name, ""); break;
      case 1: tree.file(name, std::string(3 << 20 | pick(4096), static_cast<char>('a' + pick(26)))); break;
      case 2: tree.symlink("missing", name); break;
      case 3: tree.symlink(tree.path(top + "0"), name); break;
      default: {
        std::string contents(pick(16384), '\0');
        for (char& c : contents) c = "ab\r\n\x1a"[pick(5)];
        tree.file(name, contents);
      }
    }
  }
  tree.file(top + "unreadable/secret", "abc");
  chmod(tree.path(top + "unreadable").c_str(), 0);
  // Files that can't be opened, one of them empty.
  tree.file(top + "shut/empty", "");
  tree.file(top + "shut/full", "abc");
  for (const char* name : {"shut/empty", "shut/full"}) chmod(tree.path(top + name).c_str(), 0);
  tree.directory(top + "empty");
}

// Changes every 97th file below `top` in turn: one byte with the size kept,
// cut short, removed, made a directory; and adds a file.
void alter_tree(const ScratchTree& tree, const std::string& top) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           tree.path(top), std::filesystem::directory_options::skip_permission_denied))
    if (entry.is_regular_file() && !entry.is_symlink() && std::filesystem::file_size(entry.path()) > 0)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i < files.size(); i += 97) {
    const std::string path = files[i].string();
    switch (i / 97 % 4) {
      case 0: {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        file.put('#');
        break;
      }
      case 1: std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); break;
      case 2: std::filesystem::remove(path); break;
      case 3:
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        break;
    }
  }
  tree.file(top + "3/new.txt", "new");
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

// --compare of a tree and its altered copy, --check of its listings and of
// its SFV file against that copy, and SFV files of the tree: the output, the
// messages and the status of one thread, whatever the count.
TEST(Threads, TheModesGiveTheOutputOfOneThread) {
  ScratchTree tree;
  make_random_tree(tree, 11, "r/");
  make_random_tree(tree, 11, "c/");
  alter_tree(tree, "c/");
  for (const auto& [list, arguments] :
       {std::pair{"r.lst", std::vector<std::string>{"r/"}}, std::pair{"rs.lst", std::vector<std::string>{"-s", "r/"}},
        std::pair{"r.sfv", std::vector<std::string>{"--format", "sfv", "r/"}}}) {
    std::vector<std::string> one_thread = {"--threads", "1"};
    one_thread.insert(one_thread.end(), arguments.begin(), arguments.end());
    std::ofstream(tree.path(list), std::ios::binary) << run_verlix(one_thread, tree.root()).output;
  }
  const std::vector<std::string> runs[] = {
      {"--compare", "r", "c"},
      {"--compare", "-a", "r/", "c/"},
      {"--compare", "-d", "r/1*", "c/1*"},
      {"--check", "r.lst", "--root", "c"},
      {"--check", "rs.lst", "--root", "c"},
      {"--check", "r.sfv", "--root", "c"},
      {"--check", "rs.lst"},
      {"--check", "--quiet", "r.lst", "--root", "c"},
      {"--format", "sfv", "r/"},
      {"--format", "sfv", "-sa", "c/", "r/*.txt"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    std::vector<std::string> with_one = {"--threads", "1"};
    with_one.insert(with_one.end(), arguments.begin(), arguments.end());
    std::vector<std::string> with_eight = {"--threads", "8"};
    with_eight.insert(with_eight.end(), arguments.begin(), arguments.end());
    const RunResult one = run_verlix(with_one, tree.root(), {.as_nobody = true});
    const RunResult eight = run_verlix(with_eight, tree.root(), {.as_nobody = true});
    EXPECT_GT(one.output.size(), 1000u) << shown;
    EXPECT_TRUE(eight.output == one.output) << shown;
    EXPECT_EQ(eight.errors, one.errors) << shown;
    EXPECT_EQ(eight.status, one.status) << shown;
  }
}

}  // namespace
