// The order of the sorted-file collection: the key comparison, and large
// collections given in key order (the chain case), reversed and shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "walk/sorted_files.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(SortedFiles, ComparesLowercasedKeysAsUnsignedBytes) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"/x/a.txt", "/x/a/z.txt", -1},  // '.' < '/'
      {"/x/a/c.txt", "/x/a_b.txt", -1},  // '/' < '_'
      {"/x/B.TXT", "/x/a.txt", 1},
      {"/x/ABC", "/x/abc", 0},
      {"[", "A", -1},  // 'A' is compared as 'a', above '['
      {"/x/ab", "/x/abc", -1},
      {"", "a", -1},
      {"/x/z", "/x/\xC3\xA9", -1},
      {"/x/\xC3\x89", "/x/\xC3\xA9", -1},  // bytes from 0x80 up are not folded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(ascii_compare_lowercased(c.a, c.b)), c.order) << c.a << " " << c.b;
    EXPECT_EQ(sign(ascii_compare_lowercased(c.b, c.a)), -c.order) << c.a << " " << c.b;
  }
}

// Entry k has the key number k / 2; the two entries of a key differ in case
// only, so every key is held twice.
std::string entry_path(size_t k) {
  char text[32];
  snprintf(text, sizeof text, (k % 2 == 0) ? "/data/FILE%07zu" : "/data/file%07zu", k / 2);
  return text;
}

TEST(SortedFiles, OrdersLargeCollectionsGivenInAnyOrder) {
  constexpr size_t COUNT = 100000;
  std::vector<size_t> ascending(COUNT);
  std::iota(ascending.begin(), ascending.end(), 0);
  std::vector<size_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<size_t> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

  SortedFileTree files;
  for (const std::vector<size_t>* given : {&ascending, &descending, &shuffled}) {
    // The size records the position in which each entry was added.
    for (size_t added = 0; added < COUNT; ++added)
      ASSERT_TRUE(files.add(entry_path((*given)[added]), added, 0x10 | (added & 1)));
    files.order();

    std::vector<size_t> expected(COUNT);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return (*given)[a] / 2 < (*given)[b] / 2; });
    ASSERT_EQ(files.count(), COUNT);
    for (size_t position = 0; position < COUNT; ++position) {
      const FileNode& node = files.node(position);
      size_t added = expected[position];
      ASSERT_EQ(node.size, added) << position;
      ASSERT_EQ(node.path_view(), entry_path((*given)[added])) << position;
      ASSERT_EQ(node.flags, 0x10 | (added & 1)) << position;
    }
    files.clear();
    EXPECT_EQ(files.count(), 0u);
  }
}

}  // namespace
