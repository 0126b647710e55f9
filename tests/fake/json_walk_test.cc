// The JSON listing of a walk on the fake platform, with 1 and 4 threads:
// every kind of line, in walk order and in sorted order, and faults as JSON.
#include <gtest/gtest.h>

#include <cerrno>

#include "fake_walk.h"

namespace {

class JsonWalk : public FakeWalkTest {
 protected:
  void SetUp() override {
    FakeWalkTest::SetUp();
    format = OutputFormat::jsonl;
    fs.add_file("/j/B", "abc");
    // The fake's version stands for both times, in nanoseconds since 1970.
    fs.find("/j/B")->version = 1798104601123456789;
    fs.add_file("/j/empty", "");
    fs.add_special("/j/fifo", EntryKind::special, 5);
    fs.add_file("/j/x\"\\\n\xff", "abc");
    fs.add_directory("/j/sub.c");
    fs.add_file("/j/log", "one");
    // Written again after each read, so it never holds still.
    fs.after_read["/j/log"] = [this](int) { fs.rewrite("/j/log", "two"); };
  }
};

TEST_P(JsonWalk, WritesEveryLineAsOneObject) {
  const std::string abc = "\"size\": 3, \"crc32\": \"352441c2\", ";
  const std::string b_times =
      "\"mtime\": \"2026-12-24T09:30:01.123456789Z\", \"ctime\": \"2026-12-24T09:30:01.123456789Z\"}\n";
  const std::string x_times =
      "\"mtime\": \"1970-01-01T00:00:00.000000001Z\", \"ctime\": \"1970-01-01T00:00:00.000000001Z\"}\n";
  EXPECT_EQ(walk("/j/"), "{\"path\": \"/j/B\", " + abc + b_times +
                             "{\"path\": \"/j/empty\", \"skipped\": \"empty\"}\n"
                             "{\"path\": \"/j/fifo\", \"error\": \"not a regular file\"}\n"
                             "{\"path\": \"/j/x\\\"\\\\\\n\xef\xbf\xbd\", \"path_bytes\": \"L2oveCJcCv8=\", " +
                             abc + x_times + "{\"path\": \"/j/log\", \"error\": \"kept changing while read\"}\n");
  EXPECT_EQ(walk("/j/", "*.c"),
            "{\"directory\": \"/j/sub.c/\", \"error\": \"no files matching\", \"pattern\": \"*.c\"}\n");
  // A directory that can't be entered says why, as a file that can't be read does.
  EXPECT_EQ(walk("/none/"), "{\"directory\": \"/none/\", \"error\": \"unable to locate the directory: " +
                                describe_error(ENOENT) + "\"}\n");
  EXPECT_EQ(walk("/j/B/"), "{\"directory\": \"/j/B/\", \"error\": \"unable to locate the directory: " +
                               describe_error(ENOTDIR) + "\"}\n");
  // Sorted and lowercased paths, as in the listing.
  EXPECT_EQ(walk("/j/", "b", OPT_SORT), "{\"path\": \"/j/b\", " + abc + b_times);
  EXPECT_EQ(walk("/j/", "b", OPT_LOWERCASE), "{\"path\": \"/j/b\", " + abc + b_times);
}

// The times are those of the bytes checksummed: a file rewritten after the
// listing saw it shows the CRC and the times of its new contents.
TEST_P(JsonWalk, GivesTheTimesOfTheStampTheFileWasReadAt) {
  fs.after_listing["/j/B"] = [this] {
    fs.rewrite("/j/B", "abcd");
    fs.find("/j/B")->version = 1798104601999999999;
  };
  EXPECT_EQ(walk("/j/", "b"),
            "{\"path\": \"/j/B\", \"size\": 4, \"crc32\": \"ed82cd11\", \"mtime\": "
            "\"2026-12-24T09:30:01.999999999Z\", \"ctime\": \"2026-12-24T09:30:01.999999999Z\"}\n");
}

INSTANTIATE_FOR_THREAD_COUNTS(JsonWalk);

}  // namespace
