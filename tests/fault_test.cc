// Drives walk_directory on the fake platform and injects faults at exact
// points: entries that go or change between enumeration and use, files that
// change or fail while read, enumerations and writes that fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "cli/options.h"
#include "fake_platform.h"
#include "walk/output.h"
#include "platform/platform.h"
#include "report_text.h"
#include "walk/sorted_files.h"
#include "walk/walk_directory.h"

namespace {

std::string error_reading(const std::string& name) { return "Error encountered reading the file " + name + "\n"; }

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake_file_system = {};
    g_options = 0;
    g_file_count = 0;
  }

  // Whatever the faults, nothing stays open and files are read one at a time.
  std::string walk(const std::string& directory, const std::string& pattern = "*.*") {
    walk_directory(directory, pattern);
    if (g_options & OPT_SORT) {
      report_sorted();
      clear_tree();
    }
    flush_output();
    EXPECT_EQ(fs.open_files, 0);
    EXPECT_EQ(fs.open_directories, 0);
    EXPECT_LE(fs.most_open_files, 1);
    return fs.output;
  }

  FakeFileSystem& fs = g_fake_file_system;
};

TEST_F(Faults, AFileThatChangesBetweenEnumerationAndOpenIsReportedAndTheWalkGoesOn) {
  const std::function<void()> changes[] = {
      [&] { fs.remove("/t/b"); },
      [&] {
        fs.remove("/t/b");
        fs.add_directory("/t/b");
      },
      [&] {
        fs.remove("/t/b");
        fs.add_special("/t/b", ATTR_DEVICE, 5);
      },
  };
  for (const auto& change : changes) {
    SetUp();
    fs.add_file("/t/a", "abc");
    fs.add_file("/t/b", "hello");
    fs.add_file("/t/c", "one");
    fs.after_listing["/t/b"] = change;
    EXPECT_EQ(walk("/t/"), line("352441c2", 3, "/t/a") + error_reading("b") + line("7a6c86f1", 3, "/t/c"));
    EXPECT_EQ(g_file_count, 3);
  }
}

TEST_F(Faults, AFileThatChangesWhileReadIsChecksummedAsTheReadsReturnedIt) {
  const struct {
    int after_read;
    std::string becomes;
    std::string seen;
  } cases[] = {
      {1, "012345", "012345"},               // shrinks
      {2, "0123456789ABC", "0123456789ABC"},  // grows
      {1, "01", "0123"},                     // shrinks below what was read
      {3, "", "0123456789"},                 // emptied once all was read
  };
  for (const auto& c : cases) {
    SetUp();
    fs.read_limit = 4;
    fs.add_file("/t/f", "0123456789");
    fs.after_read["/t/f"] = [&](int count) {
      if (count == c.after_read) fs.nodes["/t/f"].contents = c.becomes;
    };
    // The size listed is the one enumerated.
    EXPECT_EQ(walk("/t/"), line(crc_hex(c.seen), 10, "/t/f")) << c.becomes;
  }
}

TEST_F(Faults, AReadErrorGivesTheMessageAndNeverAPartialChecksum) {
  // With 4 bytes a read, the 10 bytes take reads 1 to 3 and read 4 finds the end.
  for (int failing_read = 1; failing_read <= 5; ++failing_read) {
    SetUp();
    fs.read_limit = 4;
    fs.add_file("/t/f", "0123456789");
    fs.add_file("/t/next", "abc");
    fs.read_fails_at["/t/f"] = failing_read;
    std::string f = failing_read <= 4 ? error_reading("f") : line(crc_hex("0123456789"), 10, "/t/f");
    EXPECT_EQ(walk("/t/"), f + line("352441c2", 3, "/t/next")) << failing_read;
  }
}

TEST_F(Faults, InAsciiModeAFailedReadGivesTheMessage) {
  // Reads of four bytes: the CR LF pair is split between reads 1 and 2, and
  // read 4 finds the end.
  const std::string view_as_crlf = "abc\r\ndefghij";
  const struct {
    int failing_read;
    std::string f;
  } cases[] = {
      {1, error_reading("f")},
      {2, error_reading("f")},
      {3, error_reading("f")},
      {4, error_reading("f")},
      {5, line(crc_hex(view_as_crlf), 12, "/t/f")},
  };
  for (const auto& c : cases) {
    SetUp();
    g_options = OPT_ASCII;
    fs.read_limit = 4;
    fs.add_file("/t/f", "abc\r\ndefghij");
    fs.add_file("/t/next", "abc");
    fs.read_fails_at["/t/f"] = c.failing_read;
    EXPECT_EQ(walk("/t/"), c.f + line("352441c2", 3, "/t/next")) << c.failing_read;
  }
}

TEST_F(Faults, ADirectoryThatGoesBetweenEnumerationAndEntryIsReported) {
  fs.add_file("/t/sub/x", "abc");
  fs.add_file("/t/after", "abc");
  fs.after_listing["/t/sub"] = [&] { fs.remove("/t/sub"); };
  EXPECT_EQ(walk("/t/"), "Unable to locate the directory: /t/sub/\n" + line("352441c2", 3, "/t/after"));
}

TEST_F(Faults, AnEnumerationErrorEndsThatDirectoryQuietly) {
  const struct {
    int delivered;  // entries, "." and ".." included, before the error
    std::string sub;
  } cases[] = {
      {0, "No files matching filespec '*.*' in directory /t/sub/\n"},
      {2, ""},
      {3, line("7a6c86f1", 3, "/t/sub/one")},
      {4, line("7a6c86f1", 3, "/t/sub/one") + line("11ca8a66", 3, "/t/sub/two")},
  };
  for (const auto& c : cases) {
    SetUp();
    fs.add_file("/t/sub/one", "one");
    fs.add_file("/t/sub/two", "two");
    fs.add_file("/t/sub/six", "six");
    fs.add_file("/t/after", "abc");
    fs.enumeration_fails_after["/t/sub/"] = c.delivered;
    EXPECT_EQ(walk("/t/"), c.sub + line("352441c2", 3, "/t/after")) << c.delivered;
  }
}

// Sorted, files are opened only after the whole walk, which widens the window.
TEST_F(Faults, InSortedModeTheFaultsGiveTheirMessagesUnderTheKey) {
  g_options = OPT_SORT;
  fs.read_limit = 4;
  fs.add_file("/t/sub/x", "abc");
  fs.add_file("/t/B", "hello");
  fs.add_file("/t/a", "0123456789");
  fs.add_file("/t/c", "0123456789");
  fs.add_file("/t/d", "abc");
  fs.after_listing["/t/sub"] = [&] { fs.remove("/t/sub"); };
  fs.after_listing["/t/B"] = [&] { fs.remove("/t/B"); };
  fs.read_fails_at["/t/a"] = 2;
  fs.after_read["/t/c"] = [&](int count) {
    if (count == 1) fs.nodes["/t/c"].contents = "012345";
  };
  EXPECT_EQ(walk("/t/"), "Unable to locate the directory: /t/sub/\n" + error_reading("/t/a") + error_reading("/t/b") +
                             line(crc_hex("012345"), 10, "/t/c") + line("352441c2", 3, "/t/d"));
}

TEST_F(Faults, NeverOpensWhatIsNoRegularFile) {
  fs.add_special("/t/empty-device", ATTR_DEVICE, 0);
  fs.add_special("/t/device", ATTR_DEVICE, 100);
  fs.add_special("/t/unreadable", ATTR_UNREADABLE, 0);
  fs.add_special("/t/dir-link", ATTR_DIRECTORY | ATTR_REPARSE_POINT, 0);
  fs.add_file("/t/plain", "abc");
  EXPECT_EQ(walk("/t/"), "Skipping file empty-device - size is zero bytes in length\n" + error_reading("device") +
                             error_reading("unreadable") + line("352441c2", 3, "/t/plain"));
  EXPECT_EQ(fs.opened_files, std::vector<std::string>{"/t/plain"});
  EXPECT_EQ(fs.opened_directories, std::vector<std::string>{"/t/"});
}

using FaultsDeathTest = Faults;

TEST_F(FaultsDeathTest, AFailedWriteEndsTheRunWithStatus5) {
  // Enough lines for several flushes of the output buffer, so the failure is mid-run.
  for (int i = 0; i < 5000; ++i) fs.add_file("/t/f" + std::to_string(i), "abc");
  const struct {
    int error_number;
    const char* message;
  } cases[] = {
      {EIO, "^verlix: error writing to standard output: Input/output error\n$"},
      {EPIPE, "^$"},  // the reader went away: nothing to say
  };
  for (const auto& c : cases) {
    fs.write_fails_at = 2;
    fs.write_error = c.error_number;
    EXPECT_EXIT(walk("/t/"), ::testing::ExitedWithCode(EXIT_WRITE_ERROR), c.message);
  }
}

}  // namespace
