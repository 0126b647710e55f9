// The order of the sorted-file collection: the key comparison, and large
// collections given in key order (the chain case), reversed and shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "sorted_files.h"

namespace {

// A file as the walk hands it over, told apart by its size and time.
FileRecord file_of(uint64_t size, int64_t modified = 0) {
  FileRecord file;
  file.stamp = {size, modified, 0};
  return file;
}

// The reference order: both keys lowercased, then compared as unsigned bytes.
bool reference_less(const std::string& a, const std::string& b) {
  auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  // std::string compares its chars as unsigned char.
  return lower(a) < lower(b);
}

// The order of two keys as the collection gives it: -1 when `a` comes first,
// 1 when `b` does, 0 when each comes first when it was added first.
int order_of(const char* a, const char* b) {
  auto first_of = [](const char* x, const char* y) {
    SortedFileCollection files;
    files.add(x, file_of(0));
    files.add(y, file_of(1));
    files.order();
    return files.node(0).stamp.size;
  };
  uint64_t a_added_first = first_of(a, b);
  uint64_t b_added_first = first_of(b, a);
  if (a_added_first == 0 && b_added_first == 1) return -1;
  if (a_added_first == 1 && b_added_first == 0) return 1;
  return a_added_first == 0 ? 0 : 2;  // 2: neither an order nor stable
}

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
      {"/x/abcde", "/x/abcdefgh", -1},  // a key that ends where an eight-byte step does
      {"/x/abcdefghijklmnop", "/x/abcdefghijklmnoP", 0},
      {"/x/z", "/x/\xC3\xA9", -1},
      {"/x/\xC3\x89", "/x/\xC3\xA9", -1},  // bytes from 0x80 up are not folded
  };
  for (const auto& c : cases) EXPECT_EQ(order_of(c.a, c.b), c.order) << c.a << " " << c.b;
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

  SortedFileCollection files;
  for (const std::vector<size_t>* given : {&ascending, &descending, &shuffled}) {
    // The size records the position in which each entry was added.
    for (size_t added = 0; added < COUNT; ++added)
      ASSERT_TRUE(files.add(entry_path((*given)[added]), file_of(added, static_cast<int64_t>(added & 1))));
    files.order();

    std::vector<size_t> expected(COUNT);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return (*given)[a] / 2 < (*given)[b] / 2; });
    ASSERT_EQ(files.count(), COUNT);
    for (size_t position = 0; position < COUNT; ++position) {
      const FileNode& node = files.node(position);
      size_t added = expected[position];
      ASSERT_EQ(node.stamp.size, added) << position;
      ASSERT_EQ(node.path_view(), entry_path((*given)[added])) << position;
      ASSERT_EQ(node.stamp.modified, static_cast<int64_t>(added & 1)) << position;
    }
    files.clear();
    EXPECT_EQ(files.count(), 0u);
  }
}

// Keys of a few bytes that fold, separate or sort high, of lengths around the
// eight-byte steps of the ordering, with many prefixes and repeats.
TEST(SortedFiles, AgreesWithAPlainStableSortOnShortRandomKeys) {
  const char alphabet[] = {'a', 'A', 'b', '/', '.', '_', '\xC3', '\xE9'};
  std::mt19937 random(11);
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) {
    std::string key(random() % 26, ' ');
    for (char& c : key) c = alphabet[random() % sizeof alphabet];
    keys.push_back(key);
  }
  SortedFileCollection files;
  for (size_t added = 0; added < keys.size(); ++added) ASSERT_TRUE(files.add(keys[added], file_of(added)));
  files.order();

  std::vector<size_t> expected(keys.size());
  std::iota(expected.begin(), expected.end(), 0);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](size_t a, size_t b) { return reference_less(keys[a], keys[b]); });
  for (size_t position = 0; position < keys.size(); ++position)
    ASSERT_EQ(files.node(position).stamp.size, expected[position]) << position;
}

}  // namespace
