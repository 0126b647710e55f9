// The built verlix under tight limits of its process: few file descriptors, a
// small stack, a file-size limit on its output, and too little memory. Each
// ends with the whole listing or with a status and a message of its own,
// never with lost output or a crash.
#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixture.h"

namespace {

TEST(Limits, ATreeAsDeepAsPathsAllowListsEveryFileWithFewDescriptorsAndASmallStack) {
  ScratchTree tree;
  // One-letter directories nested as deep as a path of the system allows.
  const size_t levels = (4096 - 64 - tree.root().size()) / 2;
  std::string directory = tree.root() + "/";
  for (size_t level = 0; level <= levels; ++level) {
    std::ofstream(directory + "f") << "abc";
    directory += "d/";
    if (level < levels) {
      ASSERT_EQ(mkdir(directory.c_str(), 0755), 0) << level;
    }
  }
  // Each level's "f" comes before or after the level below, as its directory
  // delivers "f" and "d"; the lines after come out deepest first.
  std::string expected = HEADER;
  std::vector<std::string> after_the_levels_below;
  directory = tree.root() + "/";
  for (size_t level = 0; level <= levels; ++level) {
    if (readdir_order(directory).front() == "f") {
      expected += line("352441c2", 3, directory + "f");
    } else {
      after_the_levels_below.push_back(line("352441c2", 3, directory + "f"));
    }
    directory += "d/";
  }
  for (auto it = after_the_levels_below.rbegin(); it != after_the_levels_below.rend(); ++it) expected += *it;
  RunOptions options;
  options.limits = {{RLIMIT_NOFILE, 64}, {RLIMIT_STACK, 256 * 1024}};
  RunResult run = run_verlix({tree.root() + "/"}, "/", options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.output == expected) << "the listing differs";
}

TEST(Limits, AWritePastTheFileSizeLimitEndsWithTheWriteErrorStatus) {
  ScratchTree tree;
  for (int i = 0; i < 100; ++i) tree.file("t/file" + std::to_string(i), "abc");
  RunOptions options;
  options.standard_output = tree.path("listing");
  options.limits = {{RLIMIT_FSIZE, 1000}};
  RunResult run = run_verlix({"t/"}, tree.root(), options);
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.errors, "verlix: error writing to standard output: File too large\n");
}

// The smallest address-space limit, in steps of 256 KiB, under which verlix
// lists a tiny tree: what the program itself needs.
unsigned long long smallest_working_address_space(const ScratchTree& tree) {
  unsigned long long low = 1 << 20, high = 256ull << 20;
  while (high - low > (256 << 10)) {
    const unsigned long long middle = (low + high) / 2;
    RunOptions options;
    options.limits = {{RLIMIT_AS, middle}};
    if (run_verlix({"-s", "tiny/"}, tree.root(), options).status == 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

// A sorted listing streams: memory for the paths of every file is not needed.
TEST(Limits, ASortedListingNeedsNoMemoryForEveryPath) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitized build reserves more address space than any limit this test could set";
#endif
  ScratchTree tree;
  tree.file("tiny/a", "abc");
  const std::string long_name(180, 'n');
  for (int i = 0; i < 20000; ++i) tree.file("many/" + std::to_string(i % 10) + "/" + long_name + std::to_string(i), "x");
  RunOptions options;
  // About 5 MiB of paths, with 2 MiB to spare.
  options.limits = {{RLIMIT_AS, smallest_working_address_space(tree) + (2 << 20)}};
  RunResult run = run_verlix({"tiny/", "-s", "many/"}, tree.root(), options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string header = HEADER;
  EXPECT_EQ(run.output.substr(0, header.size()), header);
  const std::string lines = run.output.substr(header.size());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 20001);
}

}  // namespace
