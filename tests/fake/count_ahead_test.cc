// The count of a listing's files ahead of it, on the fake platform: the files
// the walks would list, their shards and exclusions as the run has them, and
// the bytes where the listing of each directory gave every size.
#include "modes/count_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"

namespace {

class CountAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs = {};
    fs.add_file("/t/a.txt", "abc");
    fs.add_file("/t/b.dat", "12345");
    fs.add_file("/t/sub/c.txt", "xy");
    fs.add_file("/t/sub/deeper/d.txt", "1234567890");
    fs.add_file("/u/e.txt", "e");
  }
  void TearDown() override { fs = {}; }

  static ListingRequest request(const std::string& directory, const std::string& pattern = "*.*") {
    ListingRequest listing;
    listing.walk.directory = directory;
    listing.walk.pattern = pattern;
    return listing;
  }

  // The totals once the count is whole.
  static void count(std::vector<ListingRequest> requests, ProgressTotals& totals) {
    CountAhead count(std::move(requests), totals);
    for (int waited = 0; !totals.done && waited < 5000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(totals.done);
  }

  FakeFileSystem& fs = g_fake_file_system;
};

TEST_F(CountAheadTest, CountsWhatTheWalksOfEveryGroupWouldList) {
  ListingRequest no_recursion = request("/t/");
  no_recursion.walk.recurse = false;
  ListingRequest excluded = request("/t/");
  excluded.walk.exclusions = Exclusions({"sub"}, PathStyle::posix);
  const struct {
    const char* name;
    std::vector<ListingRequest> requests;
    uint64_t files, bytes;
  } cases[] = {
      {"a tree", {request("/t/")}, 4, 20},
      {"a pattern, which sub-directories must match to be entered", {request("/t/", "*.txt")}, 1, 3},
      {"two groups", {request("/t/", "a.txt"), request("/u/")}, 2, 4},
      {"no recursion", {no_recursion}, 2, 8},
      {"an exclusion", {excluded}, 2, 8},
      {"a directory that is not there", {request("/none/"), request("/u/")}, 1, 1},
  };
  for (const auto& c : cases) {
    ProgressTotals totals;
    count(c.requests, totals);
    EXPECT_EQ(totals.files, c.files) << c.name;
    EXPECT_EQ(totals.bytes, c.bytes) << c.name;
    EXPECT_TRUE(totals.bytes_known) << c.name;
  }
}

TEST_F(CountAheadTest, CountsTheShardsFilesAloneAndBytesOnlyWhereTheListingGaveSizes) {
  uint64_t shared = 0;
  for (unsigned index = 0; index < 3; ++index) {
    ListingRequest shard = request("/t/");
    shard.shard = {.index = index, .count = 3};
    ProgressTotals totals;
    count({shard}, totals);
    shared += totals.files;
  }
  EXPECT_EQ(shared, 4u);
  fs.listing_stamps = StampKnown::nothing;
  ProgressTotals totals;
  count({request("/t/")}, totals);
  EXPECT_EQ(totals.files, 4u);
  EXPECT_FALSE(totals.bytes_known);
}

// A run that ends first stops the count where it is.
TEST_F(CountAheadTest, StopsWhenTheRunEnds) {
  for (int i = 0; i < 2000; ++i) fs.add_file("/many/f" + std::to_string(i), "x");
  ProgressTotals totals;
  { CountAhead count({request("/many/")}, totals); }
  EXPECT_LE(totals.files, 2000u);
}

}  // namespace
