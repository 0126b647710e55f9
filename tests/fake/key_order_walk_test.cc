// The walk in key order, which a sorted listing is, against the collection
// it replaced: the files come in the order that collecting them all and
// ordering their lowercased paths as unsigned bytes gives, equal keys in walk
// order. A table of two paths, large directories enumerated in any order, and
// random trees whose names differ in case, sit on either side of the
// separator or hold bytes from 0x80 up. The random trees are walked in the
// other path order too, against the collection ordered by its bytes, and
// with directories read ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "sorted_files.h"
#include "support/path_order.h"
#include "walk/walk_directory.h"
#include "walk/walk_in_order.h"

namespace {

class PathCollector final : public WalkConsumer {
 public:
  bool take_file(const FileRecord& record) override {
    paths.push_back(std::string(record.directory_path) + std::string(record.name));
    return true;
  }
  bool directory_missing(std::string_view, SystemError) override { return true; }
  bool nothing_matches(std::string_view, std::string_view) override { return true; }

  std::vector<std::string> paths;
};

std::vector<std::string> walked_in_order(const WalkRequest& request, PathOrder order) {
  PathCollector collector;
  EXPECT_TRUE(walk_in_order(request, order, collector));
  return collector.paths;
}

std::vector<std::string> walked_in_key_order(const WalkRequest& request) {
  return walked_in_order(request, PathOrder{true});
}

std::vector<std::string> collected_and_ordered(const WalkRequest& request) {
  PathCollector collector;
  EXPECT_TRUE(walk_directory(request, collector));
  SortedFileCollection files;
  for (const std::string& path : collector.paths) EXPECT_TRUE(files.add(path, FileRecord{}));
  files.order();
  std::vector<std::string> paths;
  for (size_t i = 0; i < files.count(); ++i) paths.emplace_back(files.node(i).path_view());
  return paths;
}

std::vector<std::string> collected_and_ordered_by_bytes(const WalkRequest& request) {
  PathCollector collector;
  EXPECT_TRUE(walk_directory(request, collector));
  std::stable_sort(collector.paths.begin(), collector.paths.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return collector.paths;
}

// The walk's order of the files `a` and `b` below /x/, each enumerated first
// in turn: -1 when `a` comes first, 1 when `b` does, 0 when each comes first
// when it was enumerated first; each time the collection's order too.
int walk_order_of(const std::string& a, const std::string& b) {
  WalkRequest request;
  request.directory = "/x/";
  request.pattern = "*.*";
  std::string firsts;
  for (const std::string* first : {&a, &b}) {
    g_fake_file_system = {};
    g_fake_file_system.add_file("/x/" + *first, "");
    g_fake_file_system.add_file("/x/" + (first == &a ? b : a), "");
    const std::vector<std::string> walked = walked_in_key_order(request);
    EXPECT_EQ(walked, collected_and_ordered(request)) << a << " " << b;
    firsts += walked.empty() ? '?' : walked.front() == "/x/" + a ? 'a' : 'b';
  }
  g_fake_file_system = {};
  return firsts == "aa" ? -1 : firsts == "bb" ? 1 : firsts == "ab" ? 0 : 2;  // 2: neither an order nor stable
}

TEST(KeyOrderWalk, OrdersLowercasedPathsAsUnsignedBytes) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"a.txt", "a/z.txt", -1},    // '.' < '/'
      {"a/c.txt", "a_b.txt", -1},  // '/' < '_'
      {"a-b", "a/b", -1},          // '-' < '/', though the directory a sorts before the file a-b by name
      {"B.TXT", "a.txt", 1},
      {"ABC", "abc", 0},
      {"[", "A", -1},  // 'A' is compared as 'a', above '['
      {"ab", "abc", -1},
      {"abcde", "abcdefgh", -1},
      {"abcdefghijklmnop", "abcdefghijklmnoP", 0},
      {"Sub/b", "sub/a", 1},  // directories that differ in case alone are walked as one
      {"SUB/a", "sub/a", 0},
      {"z", "\xC3\xA9", -1},
      {"\xC3\x89", "\xC3\xA9", -1},  // bytes from 0x80 up are not folded
  };
  for (const auto& c : cases) EXPECT_EQ(walk_order_of(c.a, c.b), c.order) << c.a << " " << c.b;
}

// Entry k has the key number k / 2; the two entries of a key differ in case
// only, so every key is held twice.
std::string entry_name(size_t k) {
  char text[32];
  snprintf(text, sizeof text, (k % 2 == 0) ? "FILE%07zu" : "file%07zu", k / 2);
  return text;
}

TEST(KeyOrderWalk, OrdersLargeDirectoriesEnumeratedInAnyOrder) {
  constexpr size_t COUNT = 100000;
  std::vector<size_t> ascending(COUNT);
  std::iota(ascending.begin(), ascending.end(), 0);
  std::vector<size_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<size_t> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  WalkRequest request;
  request.directory = "/data/";
  request.pattern = "*.*";
  for (const std::vector<size_t>* given : {&ascending, &descending, &shuffled}) {
    g_fake_file_system = {};
    for (size_t k : *given) g_fake_file_system.add_file("/data/" + entry_name(k), "");
    std::vector<size_t> expected = *given;
    std::stable_sort(expected.begin(), expected.end(), [](size_t a, size_t b) { return a / 2 < b / 2; });
    const std::vector<std::string> walked = walked_in_key_order(request);
    ASSERT_EQ(walked.size(), COUNT);
    for (size_t position = 0; position < COUNT; ++position)
      ASSERT_EQ(walked[position], "/data/" + entry_name(expected[position])) << position;
    EXPECT_EQ(walked, collected_and_ordered(request));
  }
  g_fake_file_system = {};
}

// Names that differ only in case, that begin one another, and whose bytes fall
// below and above the separator ('-' and '.' below '/', '_' and '~' above it).
// Names of lengths around eight bytes and with bytes from 0x80 up, which fold
// to nothing, are among them.
const char* const NAMES[] = {"a",        "A",         "ab",        "aB",       "Ab",       "a-",       "a.b",
                             "A.B",      "a_",        "a~",        "b",        "B",        "a0",       "abcdefgh",
                             "ABCDEFGH", "abcdefghi", "abcdefgH_", "\xC3\xA9", "\xC3\x89", "a\xC3\xA9"};

TEST(KeyOrderWalk, GivesTheCollectionsOrderOnRandomTrees) {
  std::mt19937 random(19);
  for (int tree = 0; tree < 300; ++tree) {
    g_fake_file_system = {};
    FakeFileSystem& fs = g_fake_file_system;
    std::uniform_int_distribution<size_t> name(0, std::size(NAMES) - 1);
    const int files = std::uniform_int_distribution<int>(1, 60)(random);
    for (int file = 0; file < files; ++file) {
      std::string path = "/r";
      const int depth = std::uniform_int_distribution<int>(1, 4)(random);
      for (int level = 0; level < depth; ++level) path.append("/").append(NAMES[name(random)]);
      // A path whose directories are already files, or that is already there, is skipped.
      bool free = fs.find(path) == nullptr;
      for (size_t slash = path.find('/', 1); free && slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const FakeNode* above = fs.find(path.substr(0, slash));
        free = above == nullptr || above->kind == EntryKind::directory;
      }
      if (free) fs.add_file(path, path);
    }
    for (const char* pattern : {"*.*", "a*", "*b", "A"}) {
      for (bool recurse : {true, false}) {
        for (unsigned walk_threads : {0u, 3u}) {
          WalkRequest request;
          request.directory = "/r/";
          request.pattern = pattern;
          request.recurse = recurse;
          request.walk_threads = walk_threads;
          const std::string told = "tree " + std::to_string(tree) + ", " + pattern + (recurse ? "" : ", no recursion") +
                                   ", " + std::to_string(walk_threads) + " walk threads";
          EXPECT_EQ(walked_in_key_order(request), collected_and_ordered(request)) << told;
          EXPECT_EQ(walked_in_order(request, PathOrder{false}), collected_and_ordered_by_bytes(request)) << told;
        }
      }
    }
  }
  g_fake_file_system = {};
}

}  // namespace
