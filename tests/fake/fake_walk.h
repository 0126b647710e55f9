// A test fixture that walks the fake file system with the product's own
// consumers and checks, whatever the faults, that nothing stays open, that
// files are read one at a time and that at most one directory is open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum_file.h"
#include "cli/options.h"
#include "fake_platform.h"
#include "format/listing_format.h"
#include "modes/old_listing.h"

struct WalkOutcome {
  std::string output;
  bool walked = false;  ///< the walk ran to its end
  SystemError output_error = 0;
};

/// Runs each test with the thread count of its parameter: 1 checksums on the
/// walking thread, more on that many workers.
class FakeWalkTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  void reset() { g_fake_file_system = {}; }

  /// Lists `directory` with `pattern` as one group of the command line does;
  /// what it printed, header aside.
  std::string walk(const std::string& directory, const std::string& pattern = "*.*", OptionFlags options = 0) {
    return walk_with_outcome(directory, pattern, options).output;
  }
  WalkOutcome walk_with_outcome(const std::string& directory, const std::string& pattern, OptionFlags options);

  /// Expects every file read so far to have been read on this thread with
  /// one thread, and on workers with more, but for the last of what was
  /// handed over since the last time asked, when the workers had nothing
  /// else; and that nothing stays open.
  void expect_files_read_as_the_count_says() {
    EXPECT_EQ(fs.open_files, 0);
    EXPECT_EQ(fs.open_directories, 0);
    const bool read_here = fs.reading_threads.contains(std::this_thread::get_id());
    if (threads_ == 1) {
      EXPECT_EQ(fs.reading_threads.size(), read_here ? 1u : 0u);
    } else {
      EXPECT_LE(fs.files_read_by[std::this_thread::get_id()].size(), 1u);
    }
    fs.files_read_by.clear();
  }

  FakeFileSystem& fs = g_fake_file_system;
  const unsigned threads_ = GetParam();
  /// What every walk of the test leaves out, and whether it stays on one file system.
  std::vector<std::string> exclusions;
  bool one_file_system = false;
  /// With more than one thread, the walk reads ahead and looks on threads of
  /// its own too, as where every call is a round trip: the output must not change.
  unsigned walk_threads = GetParam() > 1 ? 3 : 0;
  /// Those threads then get no kinds from the listing, and look at each entry.
  bool kinds_left_out = walk_threads > 0;
  OutputFormat format = OutputFormat::plain;
  /// Which files every walk of the test reads twice.
  ReadRules read_rules;
  /// --reuse: the earlier listing every walk of the test takes CRCs from; null: none.
  const OldListing* old = nullptr;
};

/// Instantiates the tests of `suite` with one thread and with four.
#define INSTANTIATE_FOR_THREAD_COUNTS(suite)     \
  INSTANTIATE_TEST_SUITE_P(                      \
      Threads, suite, ::testing::Values(1u, 4u), \
      [](const ::testing::TestParamInfo<unsigned>& count) { return std::to_string(count.param); })
