// The built verlix under address-space limits from where it first runs short
// upward, in every mode, with one thread and with eight: each run is the run
// without a limit, or ends as out of memory, whichever thread ran short:
// status 6, "verlix: out of memory while ..." last on standard error, and on
// standard output what the whole run writes, up to a line end (the header
// and every line printed until then).
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

struct ModeRun {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const ModeRun& mode, std::ostream* out) { *out << mode.name; }

// 40 folders of 150 files with long names, half of them a folder down, and
// what the modes that read a list or a listing take.
void make_tree(const ScratchTree& tree) {
  const std::string long_name(90, 'n');
  for (int i = 0; i < 6000; ++i) {
    const std::string folder = "t/" + std::to_string(i % 40) + (i % 2 == 0 ? "/sub/" : "/");
    tree.file(folder + long_name + std::to_string(i), std::string(size_t(i % 7), 'x'));
  }
  const auto listed = [&tree](const std::vector<std::string>& arguments, const std::string& name) {
    const RunResult run = run_verlix(arguments, tree.root());
    ASSERT_EQ(run.status, 0) << name;
    tree.file(name, run.output);
  };
  listed({"--threads", "1", "t/"}, "list");
  listed({"--threads", "1", "--format", "jsonl", "t/"}, "old.jsonl");
  listed({"--threads", "1", "--shard", "0/2", "-s", "t/"}, "part0");
  listed({"--threads", "1", "--shard", "1/2", "-s", "t/"}, "part1");
}

std::vector<std::string> with_threads(const char* threads, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"--threads", threads};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

bool is_out_of_memory_message(const std::string& errors) {
  const size_t last = errors.rfind('\n', errors.size() - 2);
  const std::string line = errors.substr(last == std::string::npos ? 0 : last + 1);
  return line.starts_with("verlix: out of memory while ") && line.ends_with("\n");
}

class OutOfMemory : public testing::TestWithParam<ModeRun> {};

TEST_P(OutOfMemory, EndsWithItsStatusItsMessageAndTheLinesPrintedSoFar) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitized build reserves more address space than any limit this test could set";
#endif
  // It sets its own thread counts: once is enough.
  if (const char* threads = std::getenv("VERLIX_TEST_THREADS"); threads != nullptr && std::string(threads) != "1")
    GTEST_SKIP() << "runs with one thread and with eight in the pass with one";
  ScratchTree tree;
  make_tree(tree);
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    const std::vector<std::string> arguments = with_threads(threads, GetParam().arguments);
    const RunResult whole = run_verlix(arguments, tree.root());
    ASSERT_TRUE(whole.status == 0 || whole.status == 1) << whole.errors;
    // Small stacks, so that the bands where another thread just starts, and
    // leaves the least for the rest, lie close together.
    const unsigned long long step = 128 << 10;
    unsigned long long limit = 4 << 20, whole_at = 0;
    unsigned out_of_memory_runs = 0;
    // Eight threads start more of their workers as the limit grows past the
    // first whole run: until all could start.
    const unsigned long long past_whole = std::string(threads) == "1" ? 0 : 12 << 20;
    for (; whole_at == 0 || limit <= whole_at + past_whole; limit += step) {
      RunOptions options;
      options.limits = {{RLIMIT_AS, limit}, {RLIMIT_STACK, 1 << 20}};
      const RunResult run = run_verlix(arguments, tree.root(), options);
      // Too little for the program to be loaded at all: the loader fails on a
      // library or, a little higher, on the first thread's TLS.
      if (run.status == 127 && (run.errors.find("error while loading shared libraries") != std::string::npos ||
                                run.errors.find("cannot allocate TLS data structures") != std::string::npos))
        continue;
      if (run.status == whole.status && run.output == whole.output && run.errors == whole.errors) {
        if (whole_at == 0) whole_at = limit;
        continue;
      }
      ++out_of_memory_runs;
      const std::string at = std::to_string(limit >> 10) + " KiB";
      EXPECT_EQ(run.status, 6) << at << ": " << run.errors;
      EXPECT_TRUE(is_out_of_memory_message(run.errors)) << at << ": " << run.errors;
      EXPECT_TRUE(whole.output.starts_with(run.output) && (run.output.empty() || run.output.ends_with('\n')))
          << at << ": not what the whole run writes up to a line end";
      if (HasFailure()) return;
    }
    EXPECT_GT(out_of_memory_runs, 0u) << "no limit ran short";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, OutOfMemory,
    testing::Values(ModeRun{"listing", {"t/"}}, ModeRun{"sorted", {"-s", "t/"}},
                    ModeRun{"sfv", {"--format", "sfv", "t/"}}, ModeRun{"jsonl", {"--format", "jsonl", "-s", "t/"}},
                    ModeRun{"reuse", {"--reuse", "old.jsonl", "t/"}}, ModeRun{"compare", {"--compare", "t/", "t/"}},
                    ModeRun{"check", {"--check", "list"}}, ModeRun{"audit", {"--check", "--new", "list"}},
                    ModeRun{"merge", {"--merge", "part0", "part1"}}),
    [](const testing::TestParamInfo<ModeRun>& mode) { return std::string(mode.param.name); });

}  // namespace
