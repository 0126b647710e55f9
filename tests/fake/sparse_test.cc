// Files with holes on the fake platform: every layout of data and holes gives
// the CRC that reading every byte gives, in both modes and with every thread
// count, while only the data is read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "fake_walk.h"
#include "report_text.h"

namespace {

using Runs = std::vector<std::pair<uint64_t, uint64_t>>;
using Sparse = FakeWalkTest;

constexpr uint64_t MIB = 1 << 20;

struct Layout {
  const char* name;
  uint64_t size;
  Runs data;
};

// Bytes a text can hold, CR, LF and Ctrl-Z among them, so that a run's
// ends meet CR LF pairs and text ends.
std::string random_bytes(std::mt19937& random, size_t size) {
  static const char alphabet[] = {'a', 'b', '\r', '\n', '\0', 'z', '\xff'};
  std::string bytes(size, '\0');
  // Ctrl-Z rarely, so that most texts run on past the first run of data.
  std::uniform_int_distribution<int> pick(0, 5000);
  for (char& byte : bytes) {
    const int drawn = pick(random);
    byte = drawn == 0 ? '\x1a' : alphabet[drawn % 7];
  }
  return bytes;
}

// Sizes past the one from which pieces are read by several threads, and
// runs that start and end anywhere, not only on block bounds.
std::vector<Layout> layouts() {
  std::vector<Layout> cases = {
      {"none", 3 * MIB, {{0, 3 * MIB}}},
      {"all", 5 * MIB + 1, {}},
      {"at the start", 2 * MIB, {{MIB + 7, 2 * MIB}}},
      {"at the end", 2 * MIB, {{0, 4099}}},
      {"touching runs", 3 * MIB, {{100, MIB}, {MIB, MIB + 5}, {MIB + 5, 2 * MIB}}},
      {"one byte of data", 18 * MIB, {{9 * MIB, 9 * MIB + 1}}},
      {"across pieces", 19 * MIB + 3, {{0, 1}, {4 * MIB - 1, 4 * MIB + 1}, {12 * MIB, 17 * MIB}}},
  };
  std::mt19937 random(30);
  for (int drawn = 0; drawn < 12; ++drawn) {
    const uint64_t size = std::uniform_int_distribution<uint64_t>(MIB, 20 * MIB)(random);
    Layout layout{"random", size, {}};
    std::uniform_int_distribution<uint64_t> run_length(1, 3 * MIB);
    bool data = random() % 2 == 0;
    for (uint64_t at = 0; at < size; data = !data) {
      const uint64_t end = std::min(size, at + run_length(random));
      if (data) layout.data.emplace_back(at, end);
      at = end;
    }
    cases.push_back(layout);
  }
  return cases;
}

std::string contents_of(const Layout& layout, std::mt19937& random) {
  std::string contents(layout.size, '\0');
  // Each run begins with LF and ends with CR: a CR before a hole is no CR
  // before the LF after it, though one before a touching run is.
  for (const auto& [begin, end] : layout.data) {
    contents.replace(begin, end - begin, random_bytes(random, end - begin));
    contents[begin] = '\n';
    contents[end - 1] = '\r';
  }
  return contents;
}

uint64_t data_bytes(const Runs& runs) {
  uint64_t total = 0;
  for (const auto& [begin, end] : runs) total += end - begin;
  return total;
}

TEST_P(Sparse, EveryLayoutGivesTheChecksumOfEveryByteAndOnlyItsDataIsRead) {
  std::mt19937 random(1);
  for (const Layout& layout : layouts()) {
    const std::string contents = contents_of(layout, random);
    for (OptionFlags options : {OptionFlags{0}, OptionFlags{OPT_ASCII}}) {
      reset();
      fs.add_file("/t/f", contents);
      const std::string every_byte = walk("/t/", "*.*", options);
      reset();
      fs.add_file("/t/f", contents);
      fs.nodes["/t/f"].sparse = true;
      fs.nodes["/t/f"].data_runs = layout.data;
      EXPECT_EQ(walk("/t/", "*.*", options), every_byte) << layout.name << " " << layout.size << " " << +options;
      if (options == 0) {
        EXPECT_EQ(every_byte, line(crc_hex(contents), contents.size(), "/t/f"));
        EXPECT_EQ(fs.bytes_read["/t/f"], data_bytes(layout.data)) << layout.name << " " << layout.size;
        // Whether the file is in memory is asked of its data alone.
        EXPECT_LE(fs.bytes_asked_if_cached["/t/f"], data_bytes(layout.data)) << layout.name << " " << layout.size;
      }
      expect_files_read_as_the_count_says();
    }
  }
}

// The holes are taken as zeros at the moment they are asked for: a write
// into one later changes the file's times, and the read that follows the
// change check takes the new data.
TEST_P(Sparse, AFileThatGainsDataInAHoleWhileReadIsReadAgain) {
  for (uint64_t size : {3 * MIB, 18 * MIB}) {
    reset();
    std::string contents(size, '\0');
    contents.replace(0, 10, "0123456789");
    fs.add_file("/t/f", contents);
    fs.nodes["/t/f"].sparse = true;
    fs.nodes["/t/f"].data_runs = {{0, 10}};
    std::string filled = contents;
    filled.replace(size - MIB, 5, "later");
    fs.after_read["/t/f"] = [&](int count) {
      if (count != 1) return;
      fs.rewrite("/t/f", filled);
      fs.nodes["/t/f"].data_runs = {{0, 10}, {size - MIB, size - MIB + 5}};
    };
    EXPECT_EQ(walk("/t/"), line(crc_hex(filled), size, "/t/f")) << size;
    EXPECT_GE(fs.reads["/t/f"], 2);
  }
}

INSTANTIATE_FOR_THREAD_COUNTS(Sparse);

}  // namespace
