// --reuse on a real tree: an old JSON listing doctored to hold wrong CRCs
// while its stamps match proves the files were not read (the wrong CRCs come
// back), and a file whose times moved is read again; messages for a
// malformed or foreign old listing and for one that can't be read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "fixture.h"

namespace {

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string plain_line(const std::string& crc, uint64_t size, const std::string& path) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %12" PRIu64 "   ", crc.c_str(), size);
  return line + path + "\n";
}

class Reuse : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.file("r/a", "abc");
    tree.file("r/b", "abcd");
    old = run_verlix({"--format", "jsonl", "-s", "r/"}, tree.root());
    ASSERT_EQ(old.status, 0);
    ASSERT_NE(old.output.find("352441c2"), std::string::npos);
    // The stamps stay; only the CRCs are wrong, so a file that is read shows it.
    write_file(tree.path("old.jsonl"), replaced(replaced(old.output, "352441c2", "deadbeef"), "ed82cd11", "0badf00d"));
  }

  /// The JSON line of `name` as the old listing has it, with `crc` and, reused, the key that says so.
  std::string old_line(const std::string& name, const std::string& crc, bool reused) const {
    const std::string path = lowercased(tree.path(name));
    size_t start = old.output.find("{\"path\": \"" + path + "\"");
    std::string line = old.output.substr(start, old.output.find('\n', start) + 1 - start);
    line = replaced(replaced(line, "352441c2", crc), "ed82cd11", crc);
    return reused ? replaced(line, "}\n", ", \"reused\": true}\n") : line;
  }

  ScratchTree tree;
  RunResult old;
};

TEST_F(Reuse, GivesTheOldCrcBackUnreadWhileTheStampsMatch) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    RunResult json =
        run_verlix({"--threads", threads, "--reuse", "old.jsonl", "--format", "jsonl", "-s", "r/"}, tree.root());
    EXPECT_EQ(json.output, old_line("r/a", "deadbeef", true) + old_line("r/b", "0badf00d", true));
    EXPECT_EQ(json.errors, "");
    EXPECT_EQ(json.status, 0);
    // The plain listing and SFV files look as they always do.
    RunResult plain = run_verlix({"--threads", threads, "--reuse", "old.jsonl", "-s", "r/"}, tree.root());
    EXPECT_EQ(plain.output, HEADER + plain_line("deadbeef", 3, lowercased(tree.path("r/a"))) +
                                plain_line("0badf00d", 4, lowercased(tree.path("r/b"))));
    RunResult sfv =
        run_verlix({"--threads", threads, "--reuse", "old.jsonl", "--format", "sfv", "-s", "r/"}, tree.root());
    EXPECT_NE(sfv.output.find("\na DEADBEEF\nb 0BADF00D\n"), std::string::npos) << sfv.output;
  }
}

TEST_F(Reuse, ReadsAFileWhoseTimesMoved) {
  // A new modification time (and so a new change time) for a; a chmod moves b's change time alone.
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("r/a").c_str(), times, 0), 0);
  ASSERT_EQ(chmod(tree.path("r/b").c_str(), 0600), 0);
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    RunResult json =
        run_verlix({"--threads", threads, "--reuse", "old.jsonl", "--format", "jsonl", "-s", "r/"}, tree.root());
    EXPECT_EQ(json.output.find("reused"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"crc32\": \"352441c2\", \"mtime\": \"2001-09-09T01:46:40.000000005Z\""),
              std::string::npos)
        << json.output;
    EXPECT_NE(json.output.find("\"crc32\": \"ed82cd11\""), std::string::npos) << json.output;
  }
}

TEST_F(Reuse, ReadTwiceReadsEveryFile) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    RunResult json = run_verlix(
        {"--threads", threads, "--read-twice", "--reuse", "old.jsonl", "--format", "jsonl", "-s", "r/"}, tree.root());
    EXPECT_EQ(json.output, old.output);
    EXPECT_EQ(json.errors, "");
    EXPECT_EQ(json.status, 0);
  }
}

TEST_F(Reuse, ReadsAroundAMalformedOrForeignOldListing) {
  write_file(tree.path("old.jsonl"), read_file(tree.path("old.jsonl")) + "not json\n{\"message\": \"x\"}\n");
  RunResult json = run_verlix({"--reuse", "old.jsonl", "--format", "jsonl", "-s", "r/"}, tree.root());
  EXPECT_EQ(json.output, old_line("r/a", "deadbeef", true) + old_line("r/b", "0badf00d", true));
  EXPECT_EQ(json.errors, "verlix: old.jsonl:3: malformed line skipped\n");
  EXPECT_EQ(json.status, 0);

  // Another tree: nothing is found, every file is read, and the run says so.
  tree.file("other/a", "abc");
  RunResult other = run_verlix({"--reuse", "old.jsonl", "-s", "other/"}, tree.root());
  EXPECT_EQ(other.output, HEADER + plain_line("352441c2", 3, lowercased(tree.path("other/a"))));
  EXPECT_EQ(other.errors,
            "verlix: old.jsonl:3: malformed line skipped\n"
            "verlix: old.jsonl names none of the files listed; each was read\n");
  EXPECT_EQ(other.status, 0);

  // An empty OLD, as a listing redirected onto its own OLD leaves it, names none either.
  write_file(tree.path("empty.jsonl"), "");
  RunResult empty = run_verlix({"--reuse", "empty.jsonl", "-s", "other/"}, tree.root());
  EXPECT_EQ(empty.output, other.output);
  EXPECT_EQ(empty.errors, "verlix: empty.jsonl names none of the files listed; each was read\n");
  EXPECT_EQ(empty.status, 0);

  RunResult missing = run_verlix({"--reuse", "none.jsonl", "r/"}, tree.root());
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors,
            "verlix: can't read the old listing none.jsonl: " + std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_EQ(missing.status, 7);
  RunResult check = run_verlix({"--reuse", "old.jsonl", "--check", "old.jsonl"}, tree.root());
  EXPECT_EQ(check.errors, "verlix: --reuse goes with a listing\n");
  EXPECT_EQ(check.status, 7);
}

}  // namespace
