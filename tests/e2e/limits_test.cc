// The built verlix under tight limits of its process: few file descriptors, a
// small stack, a file-size limit on its output, and too little memory. Each
// ends with the whole listing or with a status and a message of its own,
// never with lost output or a crash.
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fixture.h"

namespace {

TEST(Limits, ATreeAsDeepAsPathsAllowListsEveryFileWithFewDescriptorsAndASmallStack) {
#if defined(__SANITIZE_THREAD__)
  // The stack limit is every thread's default stack size as well, and the
  // instrumented workers outgrow 256 KiB under ThreadSanitizer.
  if (std::getenv("VERLIX_TEST_THREADS") != nullptr && std::string(std::getenv("VERLIX_TEST_THREADS")) != "1")
    GTEST_SKIP() << "ThreadSanitizer's workers need more stack than the limit this test sets";
#endif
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
  for (int i = 0; i < 20000; ++i)
    tree.file("many/" + std::to_string(i % 10) + "/" + long_name + std::to_string(i), "x");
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

// A tree of 3,000 files in 120 folders, and a listing of it to check: the
// runs of every mode that a descriptor limit is tried with.
std::vector<std::vector<std::string>> make_descriptor_runs(ScratchTree& tree) {
  for (int i = 0; i < 3000; ++i)
    tree.file("t/" + std::to_string(i % 20) + "/" + std::to_string(i % 6) + "/f" + std::to_string(i),
              std::string(size_t(i % 50) * 31, char('a' + i % 26)));
  const RunResult listing = run_verlix({"--threads", "1", "t/"}, tree.root());
  EXPECT_EQ(listing.status, 0);
  tree.file("listing", listing.output);
  return {{"t/"}, {"-s", "t/"}, {"--format", "sfv", "t/"}, {"--compare", "t/", "t/"}, {"--check", "listing"}};
}

std::vector<std::string> with_threads(const char* threads, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"--threads", threads};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// Standard output goes to a file, so that a run which fails file after file
// never waits on a full pipe for its messages.
RunResult run_with_descriptors(const std::vector<std::string>& arguments, const ScratchTree& tree, rlim_t descriptors) {
  RunOptions options;
  options.limits = {{RLIMIT_NOFILE, descriptors}};
  options.standard_output = tree.path("output");
  RunResult run = run_verlix(arguments, tree.root(), options);
  run.output = read_file(options.standard_output);
  return run;
}

// Few descriptors are no file's fault: with eight threads under a limit that
// one thread lists everything with, every mode gives one thread's output.
TEST(Limits, FewDescriptorsGiveTheOutputOfOneThread) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checks built in with it open a pipe to test the
  // memory of a type they meet first; with every descriptor taken they report
  // an object that is there as invalid.
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#elif defined(__SANITIZE_THREAD__)
  // ThreadSanitizer's runtime opens files of its own now and then; with
  // every descriptor taken, a walk's open then fails now and then for want of
  // the one the runtime holds.
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own";
#endif
  ScratchTree tree;
  for (const std::vector<std::string>& arguments : make_descriptor_runs(tree)) {
    SCOPED_TRACE(arguments.front());
    const RunResult expected = run_verlix(with_threads("1", arguments), tree.root());
    RunOptions options;
    options.limits = {{RLIMIT_NOFILE, 12}};
    const RunResult run = run_verlix(with_threads("8", arguments), tree.root(), options);
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.errors, expected.errors);
    EXPECT_TRUE(run.output == expected.output) << "the output differs";
  }
}

// The same at the fewest descriptors that one thread needs for each mode,
// whatever this process left open for it: what the walks, the folders of the
// files queued and the lines still to be queued hold must never starve the
// workers.
TEST(Limits, TheFewestDescriptorsOneThreadNeedsServeEightThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  ScratchTree tree;
  for (const std::vector<std::string>& arguments : make_descriptor_runs(tree)) {
    SCOPED_TRACE(arguments.front());
    const RunResult expected = run_verlix(with_threads("1", arguments), tree.root());
    rlim_t fewest = 4;
    while (fewest < 64) {
      const RunResult alone = run_with_descriptors(with_threads("1", arguments), tree, fewest);
      if (alone.status == expected.status && alone.errors == expected.errors && alone.output == expected.output) break;
      ++fewest;
    }
    ASSERT_LT(fewest, 64u);
    // Several runs, as a worker that waits in vain does so now and then.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const RunResult run = run_with_descriptors(with_threads("8", arguments), tree, fewest);
      EXPECT_EQ(run.status, expected.status) << fewest << " descriptors";
      EXPECT_EQ(run.errors, expected.errors) << fewest << " descriptors";
      EXPECT_TRUE(run.output == expected.output) << "the output differs with " << fewest << " descriptors";
    }
  }
}

// A thread that can't start, for want of address space or of processes,
// leaves its share of the work to the others: the run goes on with the
// workers that did start, or on the walking thread alone, and says nothing.
TEST(Limits, ThreadsThatCantStartLeaveTheirWorkToTheOthers) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitized build reserves more address space than any limit this test could set";
#endif
  ScratchTree tree;
  chmod(tree.root().c_str(), 0755);
  tree.file("tiny/a", "abc");
  for (int i = 0; i < 300; ++i)
    tree.file("t/" + std::to_string(i % 7) + "/f" + std::to_string(i), std::string(size_t(i) * 97, char('a' + i % 26)));
  // Read in pieces where workers started.
  tree.file("t/large", std::string(20 << 20, 'x'));
  RunOptions alone;
  const RunResult expected = run_verlix({"--threads", "1", "t/"}, tree.root(), alone);
  ASSERT_EQ(expected.status, 0);
  const unsigned long long smallest = smallest_working_address_space(tree);
  const struct {
    const char* name;
    std::vector<ResourceLimit> limits;
    bool as_nobody;
  } cases[] = {
      {"address space for none", {{RLIMIT_AS, smallest + (4 << 20)}}, false},
      {"address space for a few", {{RLIMIT_AS, smallest + (40 << 20)}}, false},
      {"four processes", {{RLIMIT_NPROC, 4}}, true},
  };
  for (const auto& limited : cases) {
    SCOPED_TRACE(limited.name);
    RunOptions options;
    options.limits = limited.limits;
    options.as_nobody = limited.as_nobody;
    RunResult run = run_verlix({"--threads", "32", "t/"}, tree.root(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output == expected.output) << "the listing differs";
  }
}

}  // namespace
