// Files rewritten in place while verlix reads them: a write under way when a
// read starts changes no time stamp later. No line or difference may then
// hold the CRC of a mix of two contents, which the file held only while its
// writer was at work.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fixture.h"

namespace {

constexpr size_t SIZE = 20 << 20;  // read in pieces with four threads

/// Rewrites a file in place, all 'A' and then all 'B', again and again, until destroyed.
class Rewriter {
 public:
  explicit Rewriter(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR);
    EXPECT_GE(fd_, 0);
    writer_ = std::thread([this] {
      const std::string a(SIZE, 'A'), b(SIZE, 'B');
      for (bool first = true; !stop_; first = !first) {
        if (pwrite(fd_, (first ? a : b).data(), SIZE, 0) != static_cast<ssize_t>(SIZE)) {
          ADD_FAILURE() << "pwrite failed";
          return;
        }
        ++rewrites_;
      }
    });
    // Under way before the first read.
    while (rewrites_ < 2) std::this_thread::yield();
  }
  ~Rewriter() {
    stop_ = true;
    writer_.join();
    close(fd_);
  }

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> rewrites_{0};
  std::thread writer_;
};

const std::string& crc_of_all(char letter) {
  static const std::string a = crc_hex(std::string(SIZE, 'A')), b = crc_hex(std::string(SIZE, 'B'));
  return letter == 'A' ? a : b;
}

// Each line of `output` that holds a CRC holds one of all 'A' or all 'B';
// how many did.
int count_whole_contents(const std::string& output, size_t crc_at, size_t crc_length = 8) {
  int whole = 0;
  for (size_t start = 0, end; start < output.size(); start = end + 1) {
    end = output.find('\n', start);
    const std::string text = output.substr(start, end - start);
    if (text.size() < crc_at + crc_length || text.find(" /") == std::string::npos) continue;
    const std::string crc = text.substr(crc_at, crc_length);
    EXPECT_TRUE(crc == crc_of_all('A') || crc == crc_of_all('B')) << "a line of a mix: " << text;
    ++whole;
  }
  return whole;
}

TEST(TornReads, AFileRewrittenInPlaceIsNeverListedAsAMix) {
  ScratchTree tree;
  tree.file("w/file", std::string(SIZE, 'A'));
  Rewriter rewriter(tree.path("w/file"));
  for (int run = 0; run < 20; ++run) {
    const RunResult listed = run_verlix({tree.path("w/")}, tree.root());
    EXPECT_EQ(listed.status, 0);
    count_whole_contents(listed.output.substr(std::string(HEADER).size()), 0);
  }
}

TEST(TornReads, CompareNeverTakesAMixForTheOtherSide) {
  ScratchTree tree;
  tree.file("w/file", std::string(SIZE, 'A'));
  tree.file("a/file", std::string(SIZE, 'A'));
  Rewriter rewriter(tree.path("w/file"));
  for (int run = 0; run < 20; ++run) {
    const RunResult compared = run_verlix({"--compare", tree.path("w/"), tree.path("a/")}, tree.root());
    // The same when the read was of all 'A', a difference only with all 'B';
    // or A unreadable, as it kept changing.
    const size_t at = compared.output.find("differs: A ");
    if (at != std::string::npos) {
      const std::string crc = compared.output.substr(at + 11, 8);
      EXPECT_TRUE(crc == crc_of_all('B')) << compared.output;
    }
  }
}

// Every file read twice gives the listing of every file read once, on a tree
// that holds still (the fake-platform tables show what it catches).
TEST(TornReads, ReadingEveryFileTwiceListsWhatReadingOnceDoes) {
  ScratchTree tree;
  for (int i = 0; i < 50; ++i) tree.file("t/" + std::to_string(i % 3) + "/f" + std::to_string(i), std::string(size_t(i) * 1000, 'x'));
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
