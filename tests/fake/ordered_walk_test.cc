// The ordered walk on the fake platform: on random trees with names that
// differ in case alone, in both path styles and with the walk's options, it
// yields the files that the depth-first walk selects, in the stable order of
// their whole paths, and the same directories that can't be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "cli/listing_request.h"
#include "fake_platform.h"
#include "support/path.h"
#include "walk/walk_ahead.h"
#include "walk/walk_directory.h"

namespace {

struct Found {
  std::vector<std::string> files;       ///< relative to the top
  std::vector<std::string> unreadable;  ///< relative to the top, in no particular order
};

class Collector final : public WalkConsumer {
 public:
  explicit Collector(size_t top) : top_(top) {}
  bool take_file(const FileRecord& record) override {
    found.files.push_back(std::string(record.directory_path.substr(top_)) + std::string(record.name));
    return true;
  }
  bool directory_missing(std::string_view directory, SystemError) override {
    found.unreadable.emplace_back(directory.substr(top_));
    return true;
  }
  bool nothing_matches(std::string_view, std::string_view) override { return true; }
  Found found;

 private:
  size_t top_;
};

Found walked_in_path_order(const WalkRequest& request, PathOrder order) {
  Collector collector(request.directory.size());
  walk_directory(request, collector);
  std::stable_sort(collector.found.files.begin(), collector.found.files.end(),
                   [&](const std::string& x, const std::string& y) { return order.compare(x, y) < 0; });
  return collector.found;
}

// Goes into each entered directory where its entry comes, as a reader of the
// ordered walk does.
Found walked_in_step(const WalkRequest& request, PathOrder order, size_t ahead) {
  WalkAhead walk(request, order, ahead);
  Found found;
  std::vector<std::pair<std::shared_ptr<const OrderedDirectory>, size_t>> levels;
  levels.emplace_back(walk.next(), 0);
  while (!levels.empty()) {
    auto& [directory, next] = levels.back();
    if (next == 0) {
      for (const OrderedDirectory::Source& source : directory->sources)
        if (source.unreadable) found.unreadable.push_back(source.path);
    }
    if (next == directory->entries.size()) {
      levels.pop_back();
      continue;
    }
    const OrderedDirectory::Entry& entry = directory->entries[next++];
    if (entry.kind != EntryKind::directory && entry.kind != EntryKind::directory_link) {
      found.files.push_back(directory->sources[entry.source].path + std::string(directory->name_of(entry)));
    } else if (entry.entered) {
      std::shared_ptr<const OrderedDirectory> sub = walk.next();
      if (sub == nullptr) {
        ADD_FAILURE() << "the walk ended before the directory " << directory->name_of(entry);
        break;
      }
      levels.emplace_back(std::move(sub), 0);
    }
  }
  EXPECT_EQ(walk.next(), nullptr);
  return found;
}

const char* const NAMES[] = {"a", "A", "a.c", "A.C", "b", "sub", "Sub", "SUB", "x-y", "x.y", "x", "xy", ".dot"};

void make_tree(std::mt19937& random, const std::string& directory, int depth) {
  g_fake_file_system.add_directory(directory);
  const int entries = static_cast<int>(random() % 7);
  for (int i = 0; i < entries; ++i) {
    const std::string path = directory + "/" + NAMES[random() % std::size(NAMES)];
    if (g_fake_file_system.find(path) != nullptr) continue;
    const auto kind = random() % 10;
    if (kind < 5 || depth == 3) {
      g_fake_file_system.add_file(path, "x");
    } else if (kind < 9) {
      make_tree(random, path, depth + 1);
    } else {
      // Listed, and gone when the walk would go into it.
      make_tree(random, path, depth + 1);
      g_fake_file_system.after_listing[path] = [path] { g_fake_file_system.remove(path); };
    }
  }
}

TEST(OrderedWalk, YieldsWhatTheWalkSelectsInPathOrder) {
  const struct {
    const char* pattern;
    OptionFlags options;
  } selections[] = {{"*.*", 0}, {"*.c", 0}, {"sub", 0}, {"*.*", OPT_NO_RECURSE}, {"S*", OPT_DIR_PATTERN}};
  for (unsigned seed = 0; seed < 200; ++seed) {
    for (PathStyle style : {PathStyle::posix, PathStyle::windows}) {
      g_fake_file_system = {};
      std::mt19937 random(seed);
      make_tree(random, "/t", 0);
      g_fake_file_system.windows_names = style == PathStyle::windows;
      const PathOrder order{style == PathStyle::windows};
      for (const auto& selection : selections) {
        WalkRequest request = walk_request({"/t/", selection.pattern}, selection.options, {}, {});
        request.style = style;
        // Each run removes what it finds gone: the tree is made again for the next.
        const auto hooks = g_fake_file_system.after_listing;
        const auto nodes = g_fake_file_system.nodes;
        Found expected = walked_in_path_order(request, order);
        std::sort(expected.unreadable.begin(), expected.unreadable.end());
        for (size_t ahead : {size_t{0}, size_t{2}}) {
          g_fake_file_system.nodes = nodes;
          g_fake_file_system.after_listing = hooks;
          Found found = walked_in_step(request, order, ahead);
          std::sort(found.unreadable.begin(), found.unreadable.end());
          EXPECT_EQ(found.files, expected.files) << "seed " << seed << ", " << selection.pattern << ", ahead " << ahead;
          EXPECT_EQ(found.unreadable, expected.unreadable) << "seed " << seed << ", " << selection.pattern;
        }
        g_fake_file_system.nodes = nodes;
        g_fake_file_system.after_listing = hooks;
      }
    }
  }
  g_fake_file_system = {};
}

// A walk that finds no descriptor free, on its own thread or the reader's,
// has the reader let go of what it holds and reads the directory again: the
// walk is the same as with descriptors to spare.
TEST(OrderedWalk, AWalkOnTheReserveOfOneDescriptorReadsEveryDirectory) {
  for (unsigned seed = 0; seed < 50; ++seed) {
    g_fake_file_system = {};
    std::mt19937 random(seed);
    make_tree(random, "/t", 0);
    const WalkRequest request = walk_request({"/t/", "*.*"}, 0, {}, {});
    const auto hooks = g_fake_file_system.after_listing;
    const auto nodes = g_fake_file_system.nodes;
    Found expected = walked_in_path_order(request, PathOrder{});
    std::sort(expected.unreadable.begin(), expected.unreadable.end());
    for (size_t ahead : {size_t{0}, size_t{2}}) {
      g_fake_file_system.nodes = nodes;
      g_fake_file_system.after_listing = hooks;
      g_fake_file_system.most_open_directories = 0;
      // The walk's directory is the only one that may be open, on whichever thread reads it.
      g_fake_file_system.most_descriptors = 1;
      DescriptorBudget budget(DescriptorBudget::spare_of_this_process());
      WalkRequest counted = request;
      counted.descriptors = &budget;
      counted.directory_reserve = &budget.reserve(1);
      Found found = walked_in_step(counted, PathOrder{}, ahead);
      g_fake_file_system.most_descriptors = INT_MAX;
      std::sort(found.unreadable.begin(), found.unreadable.end());
      EXPECT_EQ(found.files, expected.files) << "seed " << seed << ", ahead " << ahead;
      EXPECT_EQ(found.unreadable, expected.unreadable) << "seed " << seed << ", ahead " << ahead;
      EXPECT_EQ(g_fake_file_system.most_open_directories, 1) << "seed " << seed;
      EXPECT_EQ(g_fake_file_system.open_directories, 0);
    }
  }
  g_fake_file_system = {};
}

}  // namespace
