// The walk in key order against the collection it replaced: on random trees
// whose names differ in case and sit on either side of the separator, the
// files come in the order that collecting them all and ordering their
// lowercased paths gives, equal keys in walk order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "sorted_files.h"
#include "walk/walk_directory.h"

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

std::vector<std::string> walked_in_key_order(const WalkRequest& request) {
  WalkRequest in_key_order = request;
  in_key_order.in_key_order = true;
  PathCollector collector;
  EXPECT_TRUE(walk_directory(in_key_order, collector));
  return collector.paths;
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

// Names that differ only in case, that begin one another, and whose bytes fall
// below and above the separator ('-' and '.' below '/', '_' and '~' above it).
const char* const NAMES[] = {"a", "A", "ab", "aB", "Ab", "a-", "a.b", "A.B", "a_", "a~", "b", "B", "a0"};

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
      WalkRequest request;
      request.directory = "/r/";
      request.pattern = pattern;
      EXPECT_EQ(walked_in_key_order(request), collected_and_ordered(request)) << "tree " << tree << ", " << pattern;
      request.recurse = false;
      EXPECT_EQ(walked_in_key_order(request), collected_and_ordered(request)) << "tree " << tree << ", " << pattern;
    }
  }
  g_fake_file_system = {};
}

}  // namespace
