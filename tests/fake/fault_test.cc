// Drives the walk and its consumers on the fake platform and injects faults at
// exact points: entries that go or change between enumeration and use, files
// that change or fail while read, enumerations and writes that fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "fake_platform.h"
#include "fake_walk.h"
#include "report_text.h"

namespace {

std::string error_reading(const std::string& name) { return "Error encountered reading the file " + name + "\n"; }
std::string skipping(const std::string& name) { return "Skipping file " + name + " - size is zero bytes in length\n"; }

using Faults = FakeWalkTest;

TEST_P(Faults, AFileThatChangesBetweenEnumerationAndOpenIsReportedAndTheWalkGoesOn) {
  const std::function<void(FakeFileSystem&)> changes[] = {
      [](FakeFileSystem& file_system) { file_system.remove("/t/b"); },
      [](FakeFileSystem& file_system) {
        file_system.remove("/t/b");
        file_system.add_directory("/t/b");
      },
      [](FakeFileSystem& file_system) {
        file_system.remove("/t/b");
        file_system.add_special("/t/b", EntryKind::special, 5);
      },
  };
  // Listed with its kind: one left to a look would be looked at as it is after the change.
  kinds_left_out = false;
  for (const auto& change : changes) {
    reset();
    fs.add_file("/t/a", "abc");
    fs.add_file("/t/b", "hello");
    fs.add_file("/t/c", "one");
    fs.after_listing["/t/b"] = [&] { change(fs); };
    EXPECT_EQ(walk("/t/"), line("352441c2", 3, "/t/a") + error_reading("b") + line("7a6c86f1", 3, "/t/c"));
  }
}

// A line always describes contents the file really had at one moment, with
// the size of what was checksummed; a file that never holds still fails.
TEST_P(Faults, AFileThatChangesIsReadAgainAndListedAsItNowIs) {
  constexpr int BEFORE_OPENING = 0, AFTER_EVERY_READ = -1;
  const struct {
    const char* what;
    int rewrite_after_read;
    std::string becomes;  // what is listed; empty: skipped as empty, or failed when it keeps changing
  } cases[] = {
      {"rewritten before opening", BEFORE_OPENING, "new contents"},
      {"emptied before opening", BEFORE_OPENING, ""},
      {"shrinks", 1, "012345"},
      {"grows", 2, "0123456789ABC"},
      {"shrinks below what was read", 1, "01"},
      {"rewritten in place, same size", 1, "abcdefghij"},
      {"emptied once all was read", 3, ""},
      {"keeps changing", AFTER_EVERY_READ, ""},
  };
  for (StampKnown listed : {StampKnown::everything, StampKnown::size, StampKnown::nothing}) {
    for (OptionFlags options : {OptionFlags{0}, OPT_ASCII, OPT_SORT, OptionFlags(OPT_SORT | OPT_ASCII)}) {
      // Sorted listings name the file by its key in messages too.
      const std::string message_name = (options & OPT_SORT) ? "/t/f" : "f";
      for (const auto& c : cases) {
        reset();
        fs.listing_stamps = listed;
        fs.read_limit = 4;
        fs.add_file("/t/f", "0123456789");
        fs.add_file("/t/next", "abc");
        int rewrites = 0;
        const auto rewrite = [&] {
          fs.rewrite("/t/f", c.rewrite_after_read == AFTER_EVERY_READ ? std::to_string(rewrites++) : c.becomes);
        };
        if (c.rewrite_after_read == BEFORE_OPENING) {
          // After the file was listed, and once: sorted with workers, the
          // walk for the directory messages lists the folder too.
          fs.after_listing["/t/next"] = [&, done = false]() mutable {
            if (!std::exchange(done, true)) rewrite();
          };
        } else {
          fs.after_read["/t/f"] = [&](int count) {
            if (c.rewrite_after_read == AFTER_EVERY_READ || count == c.rewrite_after_read) rewrite();
          };
        }
        std::string f = !c.becomes.empty()                         ? line(crc_hex(c.becomes), c.becomes.size(), "/t/f")
                        : c.rewrite_after_read == AFTER_EVERY_READ ? error_reading(message_name)
                                                                   : skipping(message_name);
        EXPECT_EQ(walk("/t/", "*.*", options), f + line("352441c2", 3, "/t/next"))
            << c.what << ", options " << int(options) << ", listing stamps " << int(listed);
      }
    }
  }
}

// The change check can't see a write already under way at its first look,
// nor one through a shared mapping: a file changed lately, or every file when
// asked, is read twice, and listed only when two passes agree.
TEST_P(Faults, AFileReadTwiceIsListedOnlyWhenTwoPassesAgree) {
  const std::string contents[] = {"0123456789", "abcdefghij", "ABCDEFGHIJ", "9876543210"};
  constexpr int NEVER = 0, EVERY_PASS = -1;
  const struct {
    const char* what;
    ReadRules rules;
    int changes_after;  // the pass after which the contents change, the stamp kept
    int passes;
    int listed;  // which contents are listed; -1: none, the file kept changing
  } cases[] = {
      {"an old file", {false, INT64_MAX}, NEVER, 1, 0},
      {"a file changed lately", {false, 0}, NEVER, 2, 0},
      {"every file, when asked", {true, INT64_MAX}, NEVER, 2, 0},
      {"changed after the first pass", {true, INT64_MAX}, 1, 3, 1},
      {"changed after the second pass, whose look still finds it as read", {true, INT64_MAX}, 2, 2, 0},
      {"changing all the time", {true, INT64_MAX}, EVERY_PASS, 4, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    read_rules = c.rules;
    fs.add_file("/t/f", contents[0]);
    int version = 0;
    // Each pass reads the file in one read and finds its end with another.
    fs.after_read["/t/f"] = [&](int count) {
      const bool pass_ended = count % 2 == 0;
      if (pass_ended && (c.changes_after == EVERY_PASS || count / 2 == c.changes_after))
        fs.write_through_mapping("/t/f", contents[++version % 4]);
    };
    EXPECT_EQ(walk("/t/"), c.listed < 0 ? error_reading("f") : line(crc_hex(contents[c.listed]), 10, "/t/f"));
    EXPECT_EQ(fs.reads["/t/f"], 2 * c.passes);
  }
}

// A writer that stalls in the middle of a write leaves one mix for two reads
// that follow at once: the read that confirms a file changed lately waits
// until it has been left alone a while, which lets the writer finish here.
TEST_P(Faults, TheConfirmingReadOfAFileChangedLatelyWaitsForItsWriter) {
  read_rules = {true, INT64_MAX};
  fs.add_file("/t/f", "mixed half");
  fs.nodes["/t/f"].version = int64_t{1} << 40;  // as late as the clock
  int passes = 0;
  fs.after_read["/t/f"] = [&](int count) { passes = count / 2; };
  fs.when_clock_read = [&, finished = false]() mutable {
    if (passes >= 1 && !std::exchange(finished, true)) fs.rewrite("/t/f", "whole text");
  };
  EXPECT_EQ(walk("/t/"), line(crc_hex("whole text"), 10, "/t/f"));
}

// With several threads a large file is read in pieces at once; a change
// while they are read sends it through the one-pass reading and its check.
TEST_P(Faults, ALargeFileThatChangesWhileReadInPiecesIsReadAgain) {
  const std::string large((17 << 20) + 3, 'x');
  for (bool keeps_changing : {false, true}) {
    reset();
    fs.add_file("/t/large", large);
    int rewrites = 0;
    fs.after_read["/t/large"] = [&](int count) {
      if (count == 3 || keeps_changing)
        fs.rewrite("/t/large", large.substr(0, large.size() - 1) + std::to_string(rewrites++ % 10));
    };
    const std::string now = large.substr(0, large.size() - 1) + "0";
    EXPECT_EQ(walk("/t/"), keeps_changing ? "Error encountered reading the file large\n"
                                          : line(crc_hex(now), now.size(), "/t/large"))
        << keeps_changing;
  }
}

// Pieces read at several places at once would make the disk seek between
// them: a large file whose pages are not in memory is read in one pass.
TEST_P(Faults, ALargeFileIsReadInPiecesOnlyWhileItsPagesAreCached) {
  const std::string large((17 << 20) + 3, 'x');
  for (bool cold : {false, true}) {
    reset();
    fs.add_file("/t/large", large);
    if (cold) fs.cold_files.insert("/t/large");
    EXPECT_EQ(walk("/t/"), line(crc_hex(large), large.size(), "/t/large")) << cold;
    EXPECT_EQ(fs.reads_at_offsets["/t/large"] > 0, !cold && GetParam() > 1) << cold;
  }
}

TEST_P(Faults, TheSizeListedIsTheSizeChecksummedInBinaryModeAndTheSystemsInTextMode) {
  // As on a pseudo file system whose files report a size they never deliver.
  fs.add_file("/t/status", "abc");
  fs.nodes["/t/status"].listed_size = 4096;
  EXPECT_EQ(walk("/t/"), line("352441c2", 3, "/t/status"));
  reset();
  fs.add_file("/t/status", "abc");
  fs.nodes["/t/status"].listed_size = 4096;
  EXPECT_EQ(walk("/t/", "*.*", OPT_ASCII), line("352441c2", 4096, "/t/status"));
}

TEST_P(Faults, AReadErrorGivesTheMessageAndNeverAPartialChecksum) {
  // With 4 bytes a read, the 10 bytes take reads 1 to 3 and read 4 finds the end.
  for (OptionFlags options : {OptionFlags{0}, OPT_ASCII}) {
    for (int failing_read = 1; failing_read <= 5; ++failing_read) {
      reset();
      fs.read_limit = 4;
      fs.add_file("/t/f", "abc\r\ndefgh");
      fs.add_file("/t/next", "abc");
      fs.read_fails_at["/t/f"] = failing_read;
      std::string f = failing_read <= 4 ? error_reading("f") : line(crc_hex("abc\r\ndefgh"), 10, "/t/f");
      EXPECT_EQ(walk("/t/", "*.*", options), f + line("352441c2", 3, "/t/next")) << failing_read;
    }
  }
}

TEST_P(Faults, ADirectoryThatGoesBetweenEnumerationAndEntryIsReported) {
  kinds_left_out = false;
  fs.add_file("/t/sub/x", "abc");
  fs.add_file("/t/after", "abc");
  fs.after_listing["/t/sub"] = [&] { fs.remove("/t/sub"); };
  EXPECT_EQ(walk("/t/"), "Unable to locate the directory: /t/sub/\n" + line("352441c2", 3, "/t/after"));
}

TEST_P(Faults, AnEnumerationErrorEndsThatDirectoryQuietly) {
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
    reset();
    fs.add_file("/t/sub/one", "one");
    fs.add_file("/t/sub/two", "two");
    fs.add_file("/t/sub/six", "six");
    fs.add_file("/t/after", "abc");
    fs.enumeration_fails_after["/t/sub/"] = c.delivered;
    EXPECT_EQ(walk("/t/"), c.sub + line("352441c2", 3, "/t/after")) << c.delivered;
  }
}

// Sorted, the directories are walked twice, first for their messages alone,
// with workers beside the walk that hands the files over: a directory gone
// is reported once, by the first walk, and a file gone once both walks
// listed it, or that fails while read, is reported under its key.
TEST_P(Faults, InSortedModeTheFaultsGiveTheirMessagesUnderTheKey) {
  fs.read_limit = 4;
  fs.add_file("/t/sub/x", "abc");
  fs.add_file("/t/B", "hello");
  fs.add_file("/t/a", "0123456789");
  fs.add_file("/t/d", "abc");
  fs.directories_gone.insert("/t/sub/");
  fs.before_opening["/t/B"] = [&] { fs.remove("/t/B"); };
  fs.read_fails_at["/t/a"] = 2;
  EXPECT_EQ(walk("/t/", "*.*", OPT_SORT), "Unable to locate the directory: /t/sub/\n" + error_reading("/t/a") +
                                              error_reading("/t/b") + line("352441c2", 3, "/t/d"));
}

TEST_P(Faults, NeverOpensWhatIsNoRegularFile) {
  fs.add_special("/t/empty-device", EntryKind::special, 0);
  fs.add_special("/t/device", EntryKind::special, 100);
  fs.add_special("/t/unreadable", EntryKind::unreadable, 0);
  fs.add_special("/t/dir-link", EntryKind::directory_link, 0);
  fs.add_file("/t/plain", "abc");
  EXPECT_EQ(walk("/t/"), skipping("empty-device") + error_reading("device") + error_reading("unreadable") +
                             line("352441c2", 3, "/t/plain"));
  EXPECT_EQ(fs.opened_files, std::vector<std::string>{"/t/plain"});
  EXPECT_EQ(fs.opened_directories, std::vector<std::string>{"/t/"});
}

// Few descriptors are no file's fault: a file waits for one that another
// worker or a queued job's directory holds, the walk for those of the jobs in
// flight, and the listing is that of plentiful descriptors.
TEST_P(Faults, FewDescriptorsGiveTheListingOfPlentifulOnes) {
  for (int directory = 0; directory < 30; ++directory)
    for (int file = 0; file < 20; ++file)
      fs.add_file("/t/" + std::to_string(directory) + "/f" + std::to_string(file), std::string(size_t(file), 'x'));
  const std::string expected = walk("/t/");
  for (const char* pattern : {"*.*", "f1*"}) {
    SCOPED_TRACE(pattern);
    // A directory and a file: what one thread needs.
    fs.most_descriptors = 2;
    const std::string listed = walk("/t/", pattern);
    fs.most_descriptors = INT_MAX;
    EXPECT_EQ(listed, walk("/t/", pattern));
  }
  EXPECT_EQ(expected.find("Error"), std::string::npos);
  EXPECT_EQ(expected.find("Unable"), std::string::npos);
}

TEST_P(Faults, AFailedWriteStopsTheWalk) {
  // Enough lines for several flushes of the output buffer, so the failure is mid-run.
  for (int i = 0; i < 5000; ++i) fs.add_file("/t/f" + std::to_string(i), "abc");
  for (OptionFlags options : {OptionFlags{0}, OPT_SORT}) {
    fs.opened_files.clear();
    fs.writes = 0;
    fs.write_fails_at = 2;
    fs.write_error = EIO;
    WalkOutcome outcome = walk_with_outcome("/t/", "*.*", options);
    EXPECT_EQ(outcome.output_error, EIO);
    EXPECT_FALSE(outcome.walked) << int(options);
    // Nothing is read once nothing more can be written.
    EXPECT_LT(fs.opened_files.size(), 5000u) << int(options);
    EXPECT_EQ(fs.writes, 2) << int(options);
  }
}

INSTANTIATE_FOR_THREAD_COUNTS(Faults);

}  // namespace
