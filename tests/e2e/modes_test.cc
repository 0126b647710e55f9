// The long options end to end: --compare on tree pairs, --check of listings
// the built verlix wrote, SFV files that other tools read and wrote,
// --progress on a terminal, --help and --version. Whole outputs and statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "fixture.h"

namespace {

bool have_tool(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command in `directory`; its status.
int shell(const std::string& directory, const std::string& command) {
  return std::system(("cd '" + directory + "' && " + command).c_str());
}

std::string summary(int compared, int differ, int only_a, int only_b, int errors) {
  return "compared " + std::to_string(compared) + " files: " + std::to_string(differ) + " differ, " +
         std::to_string(only_a) + " only in A, " + std::to_string(only_b) + " only in B, " + std::to_string(errors) +
         " errors\n";
}

TEST(Modes, HelpVersionAndUnknownLongOptions) {
  ScratchTree tree;
  RunResult help = run_verlix({"--help"}, tree.root());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Syntax: VERLIX -<options> <filename/directory>\n\n"));
  EXPECT_NE(help.output.find("  --compare [-adr] PATH_A PATH_B"), std::string::npos);
  RunResult version = run_verlix({"--version"}, tree.root());
  EXPECT_EQ(version.output, "verlix " VERLIX_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } refused[] = {
      {{"--bogus", "x"}, "verlix: unknown option '--bogus'\n"},
      {{"--quiet", "x"}, "verlix: --quiet goes with --check\n"},
      {{"--check", "--compare", "x"}, "verlix: '--compare' can't go with another mode\n"},
      {{"--format", "xml", "x"}, "verlix: --format takes 'listing', 'sfv' or 'jsonl'\n"},
      {{"--help=yes"}, "verlix: '--help' takes no value\n"},
  };
  for (const auto& c : refused) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, "") << c.arguments[0];
    EXPECT_EQ(run.errors, c.errors) << c.arguments[0];
    EXPECT_EQ(run.status, 7) << c.arguments[0];
  }
}

TEST(Compare, TablesOfTreePairs) {
  const struct {
    const char* name;
    std::function<void(const ScratchTree&)> make;
    std::vector<std::string> letters;
    std::string output;
    int status;
  } cases[] = {
      {"identical",
       [](const ScratchTree& t) {
         for (const char* side : {"A/", "B/"}) {
           t.file(std::string(side) + "x", "abc");
           t.file(std::string(side) + "sub/y", "hello");
           t.file(std::string(side) + "empty", "");
         }
       },
       {}, summary(3, 0, 0, 0, 0), 0},
      {"one byte changed and the size changed",
       [](const ScratchTree& t) {
         t.file("A/f", "abc");
         t.file("B/f", "abd");
         t.file("A/g", "abc");
         t.file("B/g", "abcd");
       },
       {}, "differs: A 352441c2 3, B ab40d461 3   f\ndiffers: A -------- 3, B -------- 4   g\n" + summary(2, 2, 0, 0, 0),
       1},
      {"only in one, file against directory, case-only names",
       [](const ScratchTree& t) {
         t.file("A/xt_CONNMARK.h", "1");
         t.file("A/xt_connmark.h", "2");
         t.file("B/xt_connmark.h", "2");
         t.file("B/xt_CONNMARK.h", "1");
         t.file("A/README", "r");
         t.file("B/Readme", "r");
         t.file("A/x", "file");
         t.file("B/x/inner", "1");
       },
       {}, "only in A   README\nonly in B   Readme\nfile in A, directory in B   x\n" + summary(2, 1, 1, 1, 0), 1},
      {"empty trees",
       [](const ScratchTree& t) {
         t.directory("A");
         t.directory("B");
       },
       {}, summary(0, 0, 0, 0, 0), 0},
      {"-r leaves sub-directories out",
       [](const ScratchTree& t) {
         t.file("A/top", "1");
         t.file("B/top", "1");
         t.file("A/sub/new", "2");
       },
       {"-r"}, summary(1, 0, 0, 0, 0), 0},
  };
  for (const auto& c : cases) {
    ScratchTree tree;
    c.make(tree);
    std::vector<std::string> arguments{"--compare"};
    arguments.insert(arguments.end(), c.letters.begin(), c.letters.end());
    arguments.push_back(tree.path("A"));
    arguments.push_back(tree.path("B"));
    RunResult run = run_verlix(arguments, tree.root());
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

TEST(Compare, PatternsSelectOnBothSides) {
  ScratchTree tree;
  for (const char* side : {"A/", "B/"}) tree.file(std::string(side) + "same.txt", "1");
  tree.file("A/other.c", "2");
  tree.file("B/new.txt", "3");
  RunResult run = run_verlix({"--compare", tree.path("A/*.txt"), tree.path("B/*.txt")}, tree.root());
  EXPECT_EQ(run.output, "only in B   new.txt\n" + summary(1, 0, 0, 1, 0));
  EXPECT_EQ(run.status, 1);
}

TEST(Compare, WhatCanNotBeComparedGivesStatus2) {
  ScratchTree tree;
  tree.file("A/secret", "abc");
  tree.file("B/secret", "abc");
  tree.file("A/locked/in", "1");
  tree.file("B/locked/in", "1");
  chmod(tree.path("B/secret").c_str(), 0);
  chmod(tree.path("A/locked").c_str(), 0);
  chmod(tree.root().c_str(), 0755);
  RunResult run = run_verlix({"--compare", tree.path("A"), tree.path("B")}, tree.root(), {.as_nobody = true});
  EXPECT_EQ(run.output, "unreadable directory in A   " + tree.path("A/locked/") +
                            "\nunreadable in B (Permission denied)   secret\n" + summary(1, 0, 0, 0, 2));
  EXPECT_EQ(run.status, 2);
  // Letters that don't apply to both trees, and a missing path, are refused.
  RunResult sorted = run_verlix({"--compare", "-s", tree.path("A"), tree.path("B")}, tree.root());
  EXPECT_EQ(sorted.errors, "verlix: --compare takes only the letters 'adr'\n");
  EXPECT_EQ(sorted.status, 2);
  RunResult one = run_verlix({"--compare", tree.path("A")}, tree.root());
  EXPECT_EQ(one.errors, "verlix: --compare takes two path arguments\n");
  EXPECT_EQ(one.status, 2);
}

// A tree with upper-case names, an empty file, a text file and a sub-directory.
void make_check_tree(const ScratchTree& tree) {
  tree.file("Data/a.txt", "alpha");
  tree.file("Data/Sub/B.TXT", "bravo");
  tree.file("Data/Sub/c.c", "charlie");
  tree.file("Data/empty", "");
  tree.file("Data/text.txt", "one\ntwo\n");
}

TEST(Check, ListingsOfEveryLetterSetCheckOkThenReportTheChanges) {
  const std::vector<std::string> letter_sets = {"",    "-a",  "-l",   "-s",   "-r",   "-al",  "-as",
                                                "-ls", "-rs", "-als", "-ars", "-alrs", "-d",  "-dls"};
  for (const std::string& letters : letter_sets) {
    ScratchTree tree;
    make_check_tree(tree);
    std::vector<std::string> arguments;
    if (!letters.empty()) arguments.push_back(letters);
    arguments.push_back(tree.path(letters.find('d') != std::string::npos ? "Data/S*" : "Data/"));
    const std::string listing = tree.path("listing.txt");
    RunResult made = run_verlix(arguments, tree.root(), {.standard_output = listing});
    ASSERT_EQ(made.status, 0) << letters;
    std::vector<std::string> check{"--check"};
    if (letters.find('a') != std::string::npos) check.push_back("-a");
    check.push_back(listing);
    RunResult same = run_verlix(check, tree.root());
    EXPECT_EQ(same.status, 0) << letters << "\n" << read_file(listing) << same.output << same.errors;
    EXPECT_EQ(same.output.find("FAILED"), std::string::npos) << letters;
    EXPECT_NE(same.output.find(": OK\n"), std::string::npos) << letters;

    tree.file("Data/Sub/c.c", "charlie!");
    RunResult changed = run_verlix(check, tree.root());
    const std::string changed_path = tree.path("Data/Sub/c.c");
    const bool lowered = letters.find_first_of("ls") != std::string::npos;
    if (letters.find('r') != std::string::npos) {
      EXPECT_EQ(changed.status, 0) << letters;  // the sub-directory was not listed
    } else {
      EXPECT_EQ(changed.status, 1) << letters;
      EXPECT_NE(changed.output.find((lowered ? lowercased(changed_path) : changed_path) + ": FAILED\n"),
                std::string::npos)
          << letters << changed.output;
    }
  }
}

TEST(Check, EachProblemRootStandardInputAndQuiet) {
  ScratchTree tree;
  make_check_tree(tree);
  const std::string listing = tree.path("listing.txt");
  ASSERT_EQ(run_verlix({"-s", tree.path("Data")}, tree.root(), {.standard_output = listing}).status, 0);
  ASSERT_EQ(shell(tree.root(), "cp -a Data Copy"), 0);
  tree.file("Copy/a.txt", "alphA");
  tree.file("Copy/empty", "x");
  unlink(tree.path("Copy/text.txt").c_str());
  tree.file("Copy/Sub/b.txt", "a second name for B.TXT");
  RunResult run = run_verlix({"--check", listing, "--root", tree.path("Copy")}, tree.root());
  EXPECT_EQ(run.output, tree.path("Copy/") + "a.txt: FAILED\n" + tree.path("Copy/") + "empty: FAILED\n" +
                            tree.path("Copy/") + "sub/b.txt: AMBIGUOUS\n" + tree.path("Copy/") + "sub/c.c: OK\n" +
                            tree.path("Copy/") + "text.txt: MISSING\n");
  EXPECT_EQ(run.errors, "verlix: 1 of 4 files OK, 2 FAILED, 1 MISSING, 0 UNREADABLE; 1 lines not checked (1 "
                        "AMBIGUOUS), 0 malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 1);
  // From standard input, printing only the problems.
  RunResult quiet = run_verlix({"--quiet", "--check", "-", "--root=Copy"}, tree.root(), {.standard_input = listing});
  EXPECT_EQ(quiet.output, tree.path("Copy/") + "a.txt: FAILED\n" + tree.path("Copy/") + "empty: FAILED\n" +
                              tree.path("Copy/") + "sub/b.txt: AMBIGUOUS\n" + tree.path("Copy/") +
                              "text.txt: MISSING\n");
  EXPECT_EQ(quiet.status, 1);
}

TEST(Check, MalformedLinesAndListsWithNothingToCheck) {
  ScratchTree tree;
  tree.file("f", "abc");
  write_file(tree.path("list"), std::string(HEADER) + line("352441c2", 3, tree.path("f")) + "not a line\n" +
                                    "Skipping file g - size is zero bytes in length\n");
  RunResult run = run_verlix({"--check", "list"}, tree.root());
  EXPECT_EQ(run.output, tree.path("f") + ": OK\n");
  EXPECT_EQ(run.errors, "verlix: list:4: malformed line skipped\nverlix: 1 of 1 files OK, 0 FAILED, 0 MISSING, 0 "
                        "UNREADABLE; 1 lines not checked (0 AMBIGUOUS), 1 malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 0);
  write_file(tree.path("nothing"), std::string(HEADER) + "Error encountered reading the file g\n");
  RunResult nothing = run_verlix({"--check", "nothing"}, tree.root());
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.errors.find("verlix: nothing holds no line to check\n"), std::string::npos);
  RunResult missing = run_verlix({"--check", "no-such-list"}, tree.root());
  EXPECT_EQ(missing.errors, "verlix: can't read no-such-list: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
}

// Names SFV can hold: spaces, UTF-8, a ';' that is not the first character.
void make_sfv_tree(const ScratchTree& tree) {
  tree.file("set/plain.bin", "abc");
  tree.file("set/with spaces.txt", "hello world");
  tree.file("set/grüße/ünïcode ☃.txt", "snow");
  tree.file("set/sub/not;first", "x");
  tree.file("set/empty", "");
}

TEST(Sfv, WritesAFileOtherToolsCheck) {
  ScratchTree tree;
  make_sfv_tree(tree);
  RunResult run = run_verlix({"--format", "sfv", "-s", tree.path("set")}, tree.root());
  EXPECT_EQ(run.output, "; Generated by verlix " VERLIX_VERSION "\n"
                        "empty 00000000\n"
                        "grüße/ünïcode ☃.txt 3683A5B3\n"
                        "plain.bin 352441C2\n"
                        "sub/not;first 8CDC1683\n"
                        "with spaces.txt 0D4A1185\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run_verlix({"--format", "sfv", "-s", tree.path("set")}, tree.root()).output, run.output);
  write_file(tree.path("set/set.sfv"), run.output);
  EXPECT_EQ(run_verlix({"--check", tree.path("set/set.sfv")}, tree.root()).status, 0);
  if (!have_tool("rhash") || !have_tool("cksfv")) GTEST_SKIP() << "rhash or cksfv is not installed";
  EXPECT_EQ(shell(tree.path("set"), "rhash -c set.sfv >/dev/null 2>&1"), 0);
  EXPECT_EQ(shell(tree.path("set"), "cksfv -q -f set.sfv >/dev/null 2>&1"), 0);
  tree.file("set/plain.bin", "abd");
  EXPECT_NE(shell(tree.path("set"), "rhash -c set.sfv >/dev/null 2>&1"), 0);
  EXPECT_NE(shell(tree.path("set"), "cksfv -q -f set.sfv >/dev/null 2>&1"), 0);
}

TEST(Sfv, ChecksFilesOtherToolsWrote) {
  if (!have_tool("rhash") || !have_tool("cksfv")) GTEST_SKIP() << "rhash or cksfv is not installed";
  ScratchTree tree;
  make_sfv_tree(tree);
  const std::string names = "plain.bin 'with spaces.txt' 'grüße/ünïcode ☃.txt' 'sub/not;first' empty";
  ASSERT_EQ(shell(tree.path("set"), "rhash --sfv " + names + " > rhash.sfv 2>/dev/null"), 0);
  ASSERT_EQ(shell(tree.path("set"), "cksfv " + names + " > cksfv.sfv 2>/dev/null"), 0);
  for (const char* list : {"set/rhash.sfv", "set/cksfv.sfv"}) {
    RunResult run = run_verlix({"--check", tree.path(list)}, tree.root());
    EXPECT_EQ(run.output, "plain.bin: OK\nwith spaces.txt: OK\ngrüße/ünïcode ☃.txt: OK\nsub/not;first: OK\nempty: OK\n")
        << list << "\n" << read_file(tree.path(list));
    EXPECT_EQ(run.status, 0) << list;
  }
}

TEST(Sfv, RefusesNamesItCanNotHoldAndSaysTheFileIsIncomplete) {
  ScratchTree tree;
  tree.file("set/;comment-like", "1");
  tree.file("set/fine", "abc");
  RunResult run = run_verlix({"--format", "sfv", tree.path("set")}, tree.root());
  EXPECT_EQ(run.output, "; Generated by verlix " VERLIX_VERSION "\nfine 352441C2\n");
  EXPECT_EQ(run.errors, "verlix: ;comment-like can't be named in SFV: it begins with ';'\n");
  EXPECT_EQ(run.status, 8);
}

// Every status line drawn between the carriage returns, with the erasing that ends it.
std::vector<std::string> status_lines(const std::string& terminal) {
  std::vector<std::string> lines;
  size_t start = 0;
  while ((start = terminal.find('\r', start)) != std::string::npos) {
    size_t end = terminal.find("\x1b[K", start);
    if (end == std::string::npos) break;
    lines.push_back(terminal.substr(start + 1, end - start - 1));
    start = end;
  }
  return lines;
}

TEST(Progress, DrawsOnATerminalOnlyAndLeavesTheOutputAlone) {
  ScratchTree tree;
  for (size_t i = 0; i < 50; ++i) {
    tree.file("A/a rather long directory name to cut/file" + std::to_string(i), std::string(1000 + i, 'x'));
    tree.file("B/a rather long directory name to cut/file" + std::to_string(i), std::string(1000 + i, 'x'));
  }
  RunResult listing = run_verlix({"-s", tree.path("A")}, tree.root(), {.standard_output = tree.path("list")});
  const std::vector<std::vector<std::string>> runs = {
      {"--compare", tree.path("A"), tree.path("B")},
      {"--check", tree.path("list")},
      {tree.path("A")},
      {"-s", tree.path("A")},
  };
  for (const std::vector<std::string>& arguments : runs) {
    RunResult plain = run_verlix(arguments, tree.root());
    std::vector<std::string> with_progress = arguments;
    with_progress.push_back("--progress");
    RunResult piped = run_verlix(with_progress, tree.root());
    EXPECT_EQ(piped.output, plain.output) << arguments[0];
    EXPECT_EQ(piped.errors, "") << arguments[0];
    RunResult shown = run_verlix(with_progress, tree.root(),
                                 {.standard_output = tree.path("out"), .terminal_columns = 60});
    EXPECT_EQ(read_file(tree.path("out")), plain.output) << arguments[0];
    EXPECT_EQ(shown.status, plain.status) << arguments[0];
    std::vector<std::string> lines = status_lines(shown.errors);
    ASSERT_GE(lines.size(), 2u) << arguments[0];
    EXPECT_NE(lines.front().find(" files, "), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("/s  "), std::string::npos) << lines.front();
    for (const std::string& status : lines) EXPECT_LE(status.size(), 59u) << status;
    // Cleared at the end.
    EXPECT_TRUE(shown.errors.ends_with("\r\x1b[K")) << arguments[0];
    EXPECT_EQ(lines.back(), "");
  }
}

}  // namespace
