// Files rewritten in place while verlix reads them: a write under way when a
// read starts changes no time stamp later. No line or difference may then
// hold the CRC of a mix of two contents, which the file held only while its
// writer was at work.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fixture.h"

namespace {

constexpr size_t SIZE = 20 << 20;  // read in pieces with four threads

// How long a rewrite leaves the file half old and half new: long enough for
// verlix to start and read all of it once in that state, and well short of
// the quiet that verlix waits for before the read that confirms a file
// changed lately, which a writer must stall longer than for a mix to be taken.
constexpr auto MIXED_FOR = std::chrono::milliseconds(40);

const std::string& crc_of_all(char letter) {
  static const std::string a = crc_hex(std::string(SIZE, 'A')), b = crc_hex(std::string(SIZE, 'B'));
  return letter == 'A' ? a : b;
}

/// Rewrites a file of all 'A' in place with the other letter at each call:
/// its first half at once, its second half once the file has held the mix
/// for MIXED_FOR. Between rewrites the file holds still.
class Rewriter {
 public:
  explicit Rewriter(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) { EXPECT_GE(fd_, 0); }
  ~Rewriter() {
    finish();
    close(fd_);
  }

  /// Returns, with the file half rewritten, the letter it will hold.
  char begin() {
    finish();
    letter_ = letter_ == 'A' ? 'B' : 'A';
    write_half(0);
    second_half_ = std::thread([this] {
      std::this_thread::sleep_for(MIXED_FOR);
      write_half(SIZE / 2);
    });
    return letter_;
  }
  /// Waits until the rewrite begun last has ended.
  void finish() {
    if (second_half_.joinable()) second_half_.join();
  }

 private:
  // From halves made once, so that the writes themselves are all the time
  // the second half takes to come.
  void write_half(size_t offset) {
    const std::string& half = letter_ == 'A' ? half_a_ : half_b_;
    EXPECT_EQ(pwrite(fd_, half.data(), half.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(half.size()));
  }

  int fd_;
  const std::string half_a_ = std::string(SIZE / 2, 'A'), half_b_ = std::string(SIZE / 2, 'B');
  char letter_ = 'A';
  std::thread second_half_;
};

// Each listing starts while the file is a mix and lists the new contents.
TEST(TornReads, AFileRewrittenInPlaceIsNeverListedAsAMix) {
  ScratchTree tree;
  tree.file("w/file", std::string(SIZE, 'A'));
  Rewriter rewriter(tree.path("w/file"));
  for (int run = 0; run < 10; ++run) {
    const char letter = rewriter.begin();
    const RunResult listed = run_verlix({tree.path("w/")}, tree.root());
    EXPECT_EQ(listed.output, std::string(HEADER) + crc_of_all(letter) + "     20971520   " + tree.path("w/file") + "\n")
        << "run " << run << " of all '" << letter << "'";
    EXPECT_EQ(listed.status, 0);
  }
}

// The same when the read was of all 'A', a difference only with all 'B'.
TEST(TornReads, CompareNeverTakesAMixForTheOtherSide) {
  ScratchTree tree;
  tree.file("w/file", std::string(SIZE, 'A'));
  tree.file("a/file", std::string(SIZE, 'A'));
  Rewriter rewriter(tree.path("w/file"));
  for (int run = 0; run < 10; ++run) {
    const char letter = rewriter.begin();
    const RunResult compared = run_verlix({"--compare", tree.path("w/"), tree.path("a/")}, tree.root());
    const std::string expected =
        letter == 'A' ? "compared 1 files: 0 differ, 0 only in A, 0 only in B, 0 moved, 0 errors\n"
                      : "differs: A " + crc_of_all('B') + " 20971520, B " + crc_of_all('A') + " 20971520   file\n" +
                            "compared 1 files: 1 differ, 0 only in A, 0 only in B, 0 moved, 0 errors\n";
    EXPECT_EQ(compared.output, expected) << "run " << run << " of all '" << letter << "'";
    EXPECT_EQ(compared.status, letter == 'A' ? 0 : 1);
  }
}

// Every file read twice gives the listing of every file read once, on a tree
// that holds still (the fake-platform tables show what it catches).
TEST(TornReads, ReadingEveryFileTwiceListsWhatReadingOnceDoes) {
  ScratchTree tree;
  for (int i = 0; i < 50; ++i)
    tree.file("t/" + std::to_string(i % 3) + "/f" + std::to_string(i), std::string(size_t(i) * 1000, 'x'));
  tree.file("t/large", std::string(SIZE, 'y'));
  tree.file("t/empty", "");
  for (const char* letters : {"-s", "-a"}) {
    const RunResult once = run_verlix({letters, "t/"}, tree.root());
    const RunResult twice = run_verlix({"--read-twice", letters, "t/"}, tree.root());
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(twice.errors, "");
    EXPECT_TRUE(twice.output == once.output) << letters;
  }
}

}  // namespace
