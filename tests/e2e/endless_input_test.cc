// Every input read a line at a time (a list, an old listing, a part, a file
// of patterns) ends at a list's longest line, as --check does: a device of
// zeros, one endless line, ends the run at once, in little memory, with the
// message about the line and the status of an input that can't be read.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

TEST(EndlessInput, EndsAtTheLongestLineOfAList) {
  ScratchTree tree;
  tree.file("t/a", "abc");
  const RunResult part = run_verlix({"--shard", "0/1", "t/"}, tree.root());
  ASSERT_EQ(part.status, 0);
  tree.file("part", part.output);
  const RunResult old = run_verlix({"--format", "jsonl", "t/"}, tree.root());
  ASSERT_EQ(old.status, 0);
  // A line too long after the first, which was read.
  tree.file("long.jsonl", old.output + std::string(300 * 1024, 'x') + "\n");
  const std::string too_long = ":1: line longer than 262144 bytes; the list is read no further\n";
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
    int status;
  } cases[] = {
      {{"--reuse", "/dev/zero", "t/"}, "verlix: /dev/zero" + too_long, 7},
      {{"--reuse", "long.jsonl", "t/"},
       "verlix: long.jsonl:2: line longer than 262144 bytes; the list is read no further\n",
       7},
      {{"--merge", "/dev/zero", "part"}, "verlix: --merge: /dev/zero" + too_long, 9},
      {{"--merge", "part", "/dev/zero"}, "verlix: --merge: /dev/zero" + too_long, 9},
      {{"--exclude-from", "/dev/zero", "t/"}, "verlix: /dev/zero" + too_long, 7},
      {{"--check", "/dev/zero"},
       "verlix: /dev/zero" + too_long +
           "verlix: 0 of 0 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 0 lines not checked (0 AMBIGUOUS), 1 "
           "malformed, 0 excluded\n",
       2},
  };
  for (const auto& endless : cases) {
    SCOPED_TRACE(endless.arguments.front() + " " + endless.arguments[1]);
    RunOptions options;
    // A sanitized build reserves more address space than such a limit allows.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    options.limits = {{RLIMIT_AS, 512ull << 20}};
#endif
    options.timeout_seconds = 20;
    const RunResult run = run_verlix(endless.arguments, tree.root(), options);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, endless.errors);
    EXPECT_EQ(run.status, endless.status);
  }
}

}  // namespace
