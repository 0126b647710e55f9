// --files-from and --null: exactly the files a list names, in its order,
// each name a file and not a pattern, through the formats, exclusions,
// shards, --reuse and --output that path arguments take.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using namespace std::string_literals;

// The status of a listing that ran but could not give everything named: a name without a file, a
// directory, an unreadable file or a list cut short. Arguments refused before the listing starts
// give 7 instead.
constexpr int INCOMPLETE = 8;

// Runs verlix inside t/ while the list lies one level above it, so the list is never among the
// files it names. The file star*.txt has a real asterisk in its name, to tell a name from a
// pattern.
class FilesFrom : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.file("t/a.txt", "abc");
    tree.file("t/sub/b.txt", "123456789");
    tree.file("t/with space.txt", "x");
    tree.file("t/star*.txt", "*");
    tree.file("t/.hidden", "h");
  }

  // verlix in t/, the list given as its file or as standard input.
  RunResult run(const std::string& list, std::vector<std::string> arguments, bool from_standard_input = false) {
    write_file(tree.path("list"), list);
    // The option goes in front of the arguments of the case, and ../list is relative to t/, where
    // verlix runs.
    arguments.insert(arguments.begin(), {"--files-from", from_standard_input ? "-" : "../list"});
    RunOptions options;
    if (from_standard_input) options.standard_input = tree.path("list");
    return run_verlix(arguments, tree.path("t"), options);
  }

  // An empty name gives the path of t/ with its slash, the form in which the messages print the
  // directory.
  std::string in_t(const std::string& relative) { return tree.path("t/" + relative); }

  ScratchTree tree;
};

TEST_F(FilesFrom, ListsExactlyTheNamedFilesInTheirOrder) {
  // The CRC-32 values of "abc" and "123456789", written out rather than computed, so they don't
  // depend on the helper that computes the others.
  const std::string a = line("352441c2", 3, in_t("a.txt")), b = line("cbf43926", 9, in_t("sub/b.txt"));
  const struct {
    const char* name;
    // A list with NUL separators needs the s suffix on its literal, as a plain literal would end
    // at the first NUL.
    std::string list;
    std::vector<std::string> arguments;
    std::string output;
    int status = 0;
  } cases[] = {
      {"in the order given", "sub/b.txt\na.txt\n", {}, b + a},
      {"CR LF ends, no last line end", "sub/b.txt\r\na.txt", {}, b + a},
      {"NUL-separated, a space kept",
       "with space.txt\0./sub/b.txt\0"s,
       {"--null"},
       line("8cdc1683", 1, in_t("with space.txt")) + b},
      {"a name twice is listed twice; empty names are passed over", "a.txt\n\na.txt\n", {}, a + a},
      {"a dot file by name", ".hidden\n", {}, line(crc_hex("h"), 1, in_t(".hidden"))},
      {"a wildcard is a name",
       "star*.txt\n*.txt\n",
       {},
       line(crc_hex("*"), 1, in_t("star*.txt")) + "No files matching filespec '*.txt' in directory " + in_t("") + "\n",
       INCOMPLETE},
      {"missing, in a missing directory, a directory",
       "nope\nno/b.txt\nsub\na.txt\n",
       {},
       "No files matching filespec 'nope' in directory " + in_t("") +
           "\nUnable to locate the directory: " + in_t("no/") + "\nError encountered reading the file sub\n" + a,
       INCOMPLETE},
      {"no recursion with letters given", "sub/\n", {"-r"}, "Error encountered reading the file sub\n", INCOMPLETE},
      {"ASCII mode from the letters", "a.txt\n", {"-a"}, a},
      {"an absolute name", in_t("a.txt") + "\n", {}, a},
      {"exclusions", "a.txt\nsub/b.txt\n", {"--exclude", "sub"}, a},
      {"a path argument first", "a.txt\n", {"sub/"}, b + a},
      {"SFV names below the current directory",
       "sub/b.txt\na.txt\n",
       {"--format", "sfv"},
       "sub/b.txt CBF43926\na.txt 352441C2\n"},
  };
  for (const auto& c : cases) {
    // A list must give the same listing and status whether it is opened by name or read from
    // standard input.
    for (bool from_standard_input : {false, true}) {
      const RunResult result = run(c.list, c.arguments, from_standard_input);
      std::string output = result.output;
      if (output.starts_with(";")) output.erase(0, output.find('\n') + 1);  // the SFV file's comment
      // An SFV file has no listing header. The size is tested first because many cases have no
      // arguments, and then there is no arguments[0] to look at.
      EXPECT_EQ(output, c.arguments.size() > 1 && c.arguments[0] == "--format" ? c.output : HEADER + c.output)
          << c.name << " " << from_standard_input;
      EXPECT_EQ(result.status, c.status) << c.name;
    }
  }
}

TEST_F(FilesFrom, AnUnreadableFileGetsItsMessageAndTheRestAreListed) {
  // Nobody must be able to pass through the root of the tree, so that a.txt alone is out of reach.
  chmod(tree.root().c_str(), 0755);
  // Mode 0 would not stop root from reading the file, which is why verlix runs as nobody below.
  chmod(in_t("a.txt").c_str(), 0);
  write_file(tree.path("list"), "a.txt\nsub/b.txt\n");
  // The list on standard input, which is opened before verlix runs as nobody.
  const RunResult result =
      run_verlix({"--files-from", "-"}, tree.path("t"), {.as_nobody = true, .standard_input = tree.path("list")});
  // The message about the file is part of the listing, at the file's place in the order, and not
  // on standard error.
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output,
            HEADER + "Error encountered reading the file a.txt\n"s + line("cbf43926", 9, in_t("sub/b.txt")));
  EXPECT_EQ(result.status, INCOMPLETE);
}

TEST_F(FilesFrom, ALineTooLongEndsTheListWithAMessage) {
  // 256 * 1024 + 1 is 262145, one byte over the limit. The name before the long line is still
  // listed and sub/b.txt after it is not.
  const RunResult result = run("a.txt\n" + std::string(256 * 1024 + 1, 'n') + "\nsub/b.txt\n", {});
  EXPECT_EQ(result.output, HEADER + line("352441c2", 3, in_t("a.txt")));
  EXPECT_EQ(result.errors, "verlix: ../list:2: line longer than 262144 bytes; the list is read no further\n");
  EXPECT_EQ(result.status, INCOMPLETE);
}

// A refused list leaves standard output empty and gives 7, unlike a list cut short on the way,
// which keeps what was listed and gives INCOMPLETE.
TEST_F(FilesFrom, AListThatCantBeReadIsRefusedBeforeTheHeader) {
  const RunResult result = run_verlix({"--files-from", "nowhere"}, tree.path("t"));
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "verlix: can't read the list of files nowhere: No such file or directory\n");
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(run_verlix({"--null", "a.txt"}, tree.path("t")).errors, "verlix: --null goes with --files-from\n");
  // Neither x nor l exists, yet the message is about the two options together: they are refused
  // before a file is opened.
  EXPECT_EQ(run_verlix({"--files-from", "x", "--check", "l"}, tree.path("t")).errors,
            "verlix: --files-from goes with a listing\n");
}

// Shards split the named files between them; --reuse takes the CRCs of an
// earlier listing of them; --output writes the listing once whole.
TEST_F(FilesFrom, TakesShardsReuseAndOutputAsPathArgumentsDo) {
  std::string list;
  for (int i = 0; i < 40; ++i) {
    // Each file holds its own number, and the list lies outside the directory it names.
    tree.file("t/many/f" + std::to_string(i), std::to_string(i));
    list += "many/f" + std::to_string(i) + "\n";
  }
  std::string shards;
  // The two parts are joined so that one search covers both shards.
  for (const char* shard : {"0/2", "1/2"}) shards += run(list, {"--shard", shard}).output;
  // Each file in one shard alone, and every file in one of them.
  for (int i = 0; i < 40; ++i) {
    // The line end closes the path: without it, many/f1 would also be found in many/f10 and seem
    // to be listed twice.
    const std::string path = in_t("many/f" + std::to_string(i)) + "\n";
    size_t first = shards.find(path);
    EXPECT_NE(first, std::string::npos) << i;
    EXPECT_EQ(shards.find(path, first + 1), std::string::npos) << i;
  }
  const RunResult listed = run(list, {"--format", "jsonl", "--output", tree.path("old.jsonl")});
  EXPECT_EQ(listed.status, 0);
  const std::string old = read_file(tree.path("old.jsonl"));
  // One line for each of the 40 files.
  EXPECT_EQ(std::count(old.begin(), old.end(), '\n'), 40);
  // Every CRC taken from the old listing: one changed there shows.
  std::string edited = old;
  // The search starts at the name, so it finds the CRC of f0 itself. The 10 is the length of the
  // key with its colon, space and opening quote, which leaves f0 at the first digit.
  const size_t f0 = edited.find("\"crc32\": \"", edited.find("many/f0\"")) + 10;
  // Eight digits for eight keep the rest of the line as it was. The file itself is not touched, so
  // the zeros can only come from the old listing.
  edited.replace(f0, 8, "00000000");
  write_file(tree.path("old.jsonl"), edited);
  const RunResult reused = run(list, {"--format", "jsonl", "--reuse", tree.path("old.jsonl")});
  const std::string& again = reused.output;
  EXPECT_NE(again.find("many/f0\", \"size\": 1, \"crc32\": \"00000000\""), std::string::npos);
  size_t taken = 0;
  // Each search starts one past the last hit, so every mark is counted once.
  for (size_t at = again.find("\"reused\": true"); at != std::string::npos; at = again.find("\"reused\": true", at + 1))
    ++taken;
  EXPECT_EQ(taken, 40u);
}

// In a part, what the letters last on the line say comes before the shard
// line of the names they give letters to, and from the first shard alone;
// a path argument refused says its letters' lines in every shard.
TEST_F(FilesFrom, InShardsTheLastLettersSpeakBeforeTheNamesGroup) {
  const std::string ignored = "Invalid option 'q' ignored\n";
  // sub/ is the first group and the names of the list the second, which takes the -q at the end of
  // the line.
  const std::string first = run("a.txt\n", {"--shard", "0/2", "sub/", "-q"}).output;
  const size_t group_1 = first.find("Shard 0/2, group 1, unsorted"), said = first.find(ignored),
               group_2 = first.find("Shard 0/2, group 2, unsorted");
  // This check makes the next two sound: a text not found gives npos, the largest size_t, which
  // would pass as the right side of a less-than.
  EXPECT_NE(group_2, std::string::npos) << first;
  EXPECT_LT(group_1, said) << first;
  EXPECT_LT(said, group_2) << first;
  EXPECT_EQ(run("a.txt\n", {"--shard", "1/2", "sub/", "-q"}).output.find(ignored), std::string::npos);
  const RunResult refused = run("a.txt\n", {"--shard", "1/2", "sub/", "-q", ".x"});
  // Only the end is compared, since the part has other lines before it. Here the second shard does
  // repeat the line about the letter, because .x is refused.
  EXPECT_TRUE(refused.output.ends_with(ignored + "Relative paths are not supported.\n")) << refused.output;
  EXPECT_EQ(refused.status, 3);
}

TEST_F(FilesFrom, ListsWhatGitLsFilesGives) {
  if (system("git --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  const std::string t = in_t("");
  // git ls-files -z ends each name with a NUL, which calls for --null below. The output goes above
  // t/, and the files not added, .hidden and star*.txt, stay out of it.
  ASSERT_EQ(
      system(("cd '" + t + "' && git init -q && git add a.txt sub/b.txt 'with space.txt' && git ls-files -z > ../files")
                 .c_str()),
      0);
  const RunResult result =
      run_verlix({"--files-from", "-", "--null"}, tree.path("t"), {.standard_input = tree.path("files")});
  // Git lists its index sorted by name, so the order expected here is the list's own.
  EXPECT_EQ(result.output, HEADER + line("352441c2", 3, in_t("a.txt")) + line("cbf43926", 9, in_t("sub/b.txt")) +
                               line("8cdc1683", 1, in_t("with space.txt")));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
