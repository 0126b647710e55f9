// The long options end to end: --compare on tree pairs, --check of listings
// the built verlix wrote, SFV files that other tools read and wrote,
// --progress on a terminal, --help and --version. Whole outputs and statuses.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <thread>

#include "fixture.h"

namespace {

// The shell's `command -v` exits with 0 when it can resolve the name, and its output is thrown
// away so that a probe leaves nothing in the test log. The name goes into the command unquoted, so
// callers pass a bare tool name without its options.
bool have_tool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in `directory`; its status.
int shell(const std::string& directory, const std::string& command) {
  // The `&&` keeps the command from running in the wrong place when cd fails; that gives a
  // non-zero value too. The value is what system() returns, a wait status and not an exit code
  // (exit 1 arrives as 256 on Linux), so compare it with 0 alone. The directory stands between
  // single quotes and must not contain one; the command itself is left open to the shell, so its
  // redirections and quotes work.
  return std::system(("cd '" + directory + "' && " + command).c_str());
}

// A CRC as SFV files write it.
std::string upper_crc(const std::string& data) {
  // For "abc" this turns 352441c2 into 352441C2. The cast to unsigned char is needed because
  // toupper is undefined for negative values other than EOF.
  std::string crc = crc_hex(data);
  for (char& c : crc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return crc;
}

// The closing line of a --compare run. `moved` is the last parameter, as few cases need it, but is
// printed before the errors: summary(2, 1, 0, 0, 0, 1) reads "compared 2 files: 1 differ, 0 only
// in A, 0 only in B, 1 moved, 0 errors". A file found on one side alone is not among the compared
// ones.
std::string summary(int compared, int differ, int only_a, int only_b, int errors, int moved = 0) {
  return "compared " + std::to_string(compared) + " files: " + std::to_string(differ) + " differ, " +
         std::to_string(only_a) + " only in A, " + std::to_string(only_b) + " only in B, " + std::to_string(moved) +
         " moved, " + std::to_string(errors) + " errors\n";
}

// The scratch tree stays empty here: every answer must come from the command line alone, so the
// "x" in the refused cases is never reported as a missing file.
TEST(Modes, HelpVersionAndUnknownLongOptions) {
  ScratchTree tree;
  RunResult help = run_verlix({"--help"}, tree.root());
  EXPECT_EQ(help.status, 0);
  // The start and one line of the syntax text are compared, not the whole, so other options can be
  // added to the help without touching this test.
  EXPECT_TRUE(help.output.starts_with("Syntax: VERLIX -<options> <filename/directory>\n\n"));
  EXPECT_NE(help.output.find("  --compare [-adr] PATH_A PATH_B"), std::string::npos);
  RunResult version = run_verlix({"--version"}, tree.root());
  // VERLIX_VERSION is joined to its neighbours as adjacent string literals, so the build has to
  // define it as a quoted string.
  EXPECT_EQ(version.output, "verlix " VERLIX_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  // Command lines refused before any work: nothing on standard output, one message on standard
  // error, status 7. With two modes it is the second one, here --compare, that the message blames.
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } refused[] = {
      {{"--bogus", "x"}, "verlix: unknown option '--bogus'\n"},
      {{"--quiet", "x"}, "verlix: --quiet goes with --check\n"},
      {{"--check", "--compare", "x"}, "verlix: '--compare' can't go with another mode\n"},
      {{"--format", "xml", "x"}, "verlix: --format takes 'listing', 'sfv', 'jsonl' or 'bsd'\n"},
      {{"--help=yes"}, "verlix: '--help' takes no value\n"},
  };
  for (const auto& c : refused) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, "") << c.arguments[0];
    EXPECT_EQ(run.errors, c.errors) << c.arguments[0];
    EXPECT_EQ(run.status, 7) << c.arguments[0];
  }
}

// A name from the command line or a list's name never sends a control byte to
// the terminal: messages escape it as the listing does.
TEST(Modes, EscapeTheNamesInTheirMessages) {
  ScratchTree tree;
  // `hostile` holds a real newline and a real escape byte, `shown` the same name with both written
  // out as \n and \x1b. A message with an escaped name also begins with a backslash, the mark that
  // plain listing lines use.
  const std::string hostile = "x\n\x1b[31m", shown = "x\\n\\x1b[31m";
  // The list exists and can be read but holds just an SFV comment, so the second case gets as far
  // as finding nothing to check.
  write_file(tree.path(hostile), "; nothing to check\n");
  // The statuses differ by what went wrong: 2 for a list that can't be read or holds nothing to
  // check, 7 for an exclusion file that can't be read and for a bad option. In the last case the
  // message repeats the option up to its '=', without the value.
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
    int status;
  } cases[] = {
      {{"--check", "missing" + hostile}, "\\verlix: can't read missing" + shown + ": No such file or directory\n", 2},
      {{"--check", hostile}, "\\verlix: " + shown + " holds no line to check\n", 2},
      {{"--exclude-from", "missing" + hostile, "x"},
       "\\verlix: can't read the exclusion file missing" + shown + ": No such file or directory\n",
       7},
      {{"--bogus" + hostile, "x"}, "\\verlix: unknown option '--bogus" + shown + "'\n", 7},
      {{"--bogus" + hostile + "=1", "x"}, "\\verlix: '--bogus" + shown + "' takes no value\n", 7},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, "") << c.arguments[0];
    EXPECT_EQ(run.errors, c.errors) << c.arguments[0];
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
  }
}

// Each case builds its two trees through `make` and states the whole output, so an extra or
// reordered line fails as much as a wrong one. `letters` are the short options put between
// --compare and the two paths.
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
         // Three files on either side, one nested and one empty, all equal: no line is printed for
         // a file that matches, so the summary stands alone.
         for (const char* side : {"A/", "B/"}) {
           t.file(std::string(side) + "x", "abc");
           t.file(std::string(side) + "sub/y", "hello");
           t.file(std::string(side) + "empty", "");
         }
       },
       {},
       summary(3, 0, 0, 0, 0),
       0},
      {"one byte changed and the size changed",
       [](const ScratchTree& t) {
         // Both f are 3 bytes long, so their CRCs have to tell them apart and are printed. The two
         // g are 3 and 4 bytes long: the sizes settle it, and dashes stand where the CRCs would
         // be.
         t.file("A/f", "abc");
         t.file("B/f", "abd");
         t.file("A/g", "abc");
         t.file("B/g", "abcd");
       },
       {},
       "differs: A 352441c2 3, B ab40d461 3   f\ndiffers: A -------- 3, B -------- 4   g\n" + summary(2, 2, 0, 0, 0),
       1},
      {"a case-only rename moved, file against directory",
       [](const ScratchTree& t) {
         // The two xt_ names differ in case alone and exist on both sides with contents "1" and
         // "2"; pairing them without regard to case could report differences that aren't there.
         // README and Readme hold the same byte under different names and count as one move. x is
         // a file in A and a directory in B: it counts as differing but not among the 2 compared,
         // and x/inner gets no line of its own.
         t.file("A/xt_CONNMARK.h", "1");
         t.file("A/xt_connmark.h", "2");
         t.file("B/xt_connmark.h", "2");
         t.file("B/xt_CONNMARK.h", "1");
         t.file("A/README", "r");
         t.file("B/Readme", "r");
         t.file("A/x", "file");
         t.file("B/x/inner", "1");
       },
       {},
       "moved   README -> Readme\nfile in A, directory in B   x\n" + summary(2, 1, 0, 0, 0, 1),
       1},
      {"empty trees",
       [](const ScratchTree& t) {
         // Directories that exist and hold no file are equal, status 0; a path that doesn't exist
         // gives status 2 instead, which APathThatIsNotThereIsTrouble checks.
         t.directory("A");
         t.directory("B");
       },
       {},
       summary(0, 0, 0, 0, 0),
       0},
      {"-r leaves sub-directories out",
       [](const ScratchTree& t) {
         // sub/new exists in A alone and would be reported as such; with -r just `top` is compared
         // and the status is 0.
         t.file("A/top", "1");
         t.file("B/top", "1");
         t.file("A/sub/new", "2");
       },
       {"-r"},
       summary(1, 0, 0, 0, 0),
       0},
  };
  for (const auto& c : cases) {
    // A new tree for each case, so no case sees the files of the one before.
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
  // other.c lies in A alone and matches neither pattern. Were the pattern of A not applied, it
  // would appear as "only in A".
  tree.file("A/other.c", "2");
  tree.file("B/new.txt", "3");
  RunResult run = run_verlix({"--compare", tree.path("A/*.txt"), tree.path("B/*.txt")}, tree.root());
  // One file on both sides and one in B alone: the count of compared files is 1, and the lone file
  // is enough for status 1.
  EXPECT_EQ(run.output, "only in B   new.txt\n" + summary(1, 0, 0, 1, 0));
  EXPECT_EQ(run.status, 1);
}

TEST(Compare, WhatCanNotBeComparedGivesStatus2) {
  ScratchTree tree;
  tree.file("A/secret", "abc");
  tree.file("B/secret", "abc");
  tree.file("A/locked/in", "1");
  tree.file("B/locked/in", "1");
  // Permissions are taken away after all files are written, since a directory of mode 0 can't be
  // written into. One side is locked for each name: the file in B, the directory in A.
  chmod(tree.path("B/secret").c_str(), 0);
  chmod(tree.path("A/locked").c_str(), 0);
  // Permission bits don't hold back root, so the run below is made as another user. That user must
  // still be able to enter the tree itself, hence 0755.
  chmod(tree.root().c_str(), 0755);
  RunResult run = run_verlix({"--compare", tree.path("A"), tree.path("B")}, tree.root(), {.as_nobody = true});
  // Two errors, the directory and the file. B/locked/in could be read but is not called "only in
  // B", because what A's locked directory holds is unknown. Trouble gives status 2 although
  // nothing was found to differ.
  EXPECT_EQ(run.output, "unreadable directory in A   " + tree.path("A/locked/") +
                            "\nunreadable in B (Permission denied)   secret\n" + summary(1, 0, 0, 0, 2));
  EXPECT_EQ(run.status, 2);
  // Letters that don't apply to both trees, and a missing path, are refused.
  RunResult sorted = run_verlix({"--compare", "-s", tree.path("A"), tree.path("B")}, tree.root());
  // The refusals particular to --compare end with status 2, unlike the 7 of an unknown long
  // option: here 1 already means that the trees differ.
  EXPECT_EQ(sorted.errors, "verlix: --compare takes only the letters 'adr'\n");
  EXPECT_EQ(sorted.status, 2);
  RunResult one = run_verlix({"--compare", tree.path("A")}, tree.root());
  EXPECT_EQ(one.errors, "verlix: --compare takes two path arguments\n");
  EXPECT_EQ(one.status, 2);
  RunResult three = run_verlix({"--compare", tree.path("A"), tree.path("B"), tree.path("A")}, tree.root());
  EXPECT_EQ(three.errors, "verlix: --compare takes two path arguments\n");
  EXPECT_EQ(three.status, 2);
}

// A tree with upper-case names, an empty file, a text file and a sub-directory.
void make_check_tree(const ScratchTree& tree) {
  // Five files, one of them empty and one with newlines. Sub and B.TXT have upper-case letters, so
  // a lowercased listing names paths that don't exist in that spelling. The checks below count on
  // these sizes and on there being five files.
  tree.file("Data/a.txt", "alpha");
  tree.file("Data/Sub/B.TXT", "bravo");
  tree.file("Data/Sub/c.c", "charlie");
  tree.file("Data/empty", "");
  tree.file("Data/text.txt", "one\ntwo\n");
}

TEST(Check, ListingsOfEveryLetterSetCheckOkThenReportTheChanges) {
  // The sets cover both spellings of the paths (l and s lowercase them), sub-directories left out
  // (r) and directories chosen by a pattern (d), alone and combined.
  const std::vector<std::string> letter_sets = {"",    "-a",  "-l",   "-s",   "-r",    "-al", "-as",
                                                "-ls", "-rs", "-als", "-ars", "-alrs", "-d",  "-dls"};
  for (const std::string& letters : letter_sets) {
    ScratchTree tree;
    make_check_tree(tree);
    std::vector<std::string> arguments;
    if (!letters.empty()) arguments.push_back(letters);
    // With d the argument is a pattern that matches the directory Sub; the other sets list the
    // whole of Data.
    arguments.push_back(tree.path(letters.find('d') != std::string::npos ? "Data/S*" : "Data/"));
    const std::string listing = tree.path("listing.txt");
    // The listing goes to a file beside Data, not inside it, so it doesn't list itself.
    RunResult made = run_verlix(arguments, tree.root(), {.standard_output = listing});
    ASSERT_EQ(made.status, 0) << letters;
    std::vector<std::string> check{"--check"};
    // A listing made with -a is checked with -a as well; the other letters are not passed on to
    // the check.
    if (letters.find('a') != std::string::npos) check.push_back("-a");
    check.push_back(listing);
    RunResult same = run_verlix(check, tree.root());
    EXPECT_EQ(same.status, 0) << letters << "\n" << read_file(listing) << same.output << same.errors;
    EXPECT_EQ(same.output.find("FAILED"), std::string::npos) << letters;
    // Looks for at least one OK line, so a check that went through no file at all can't pass for a
    // good one.
    EXPECT_NE(same.output.find(": OK\n"), std::string::npos) << letters;

    // One byte longer than "charlie", so size and CRC both change. The file lies in Sub, which
    // sets with r don't list: for those the change must go unnoticed.
    tree.file("Data/Sub/c.c", "charlie!");
    RunResult changed = run_verlix(check, tree.root());
    const std::string changed_path = tree.path("Data/Sub/c.c");
    const bool lowered = letters.find_first_of("ls") != std::string::npos;
    if (letters.find('r') != std::string::npos) {
      EXPECT_EQ(changed.status, 0) << letters;  // the sub-directory was not listed
    } else {
      EXPECT_EQ(changed.status, 1) << letters;
      // The check prints a path as its listing spells it, so for sets with l or s the expected
      // line is lowercased whole, the scratch tree's own part included.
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
  // With -s the listing is sorted and lowercased, so it names sub/b.txt where the disk has
  // Sub/B.TXT. Every lookup below has to find the real spelling.
  ASSERT_EQ(run_verlix({"-s", tree.path("Data")}, tree.root(), {.standard_output = listing}).status, 0);
  // The listing is of Data but the check runs on Copy: --root puts its own directory in place of
  // the one the listing's paths share.
  ASSERT_EQ(shell(tree.root(), "cp -a Data Copy"), 0);
  // "alphA" has the 5 bytes of "alpha", so the CRC alone gives this change away; `empty` changes
  // from 0 bytes to 1.
  tree.file("Copy/a.txt", "alphA");
  tree.file("Copy/empty", "x");
  unlink(tree.path("Copy/text.txt").c_str());
  // A case twin of B.TXT, both of B.TXT's size, neither its content: its
  // line, checked after the others, can't tell which it was.
  tree.file("Copy/Sub/B.TXT", "bravO");
  tree.file("Copy/Sub/b.txt", "bravA");
  // The lines come in listing order, except that the ambiguous one is held back to the end, though
  // sub/b.txt sorts before sub/c.c. Paths are printed as the root given plus the lowercased rest.
  RunResult run = run_verlix({"--check", listing, "--root", tree.path("Copy")}, tree.root());
  EXPECT_EQ(run.output, tree.path("Copy/") + "a.txt: FAILED\n" + tree.path("Copy/") + "empty: FAILED\n" +
                            tree.path("Copy/") + "sub/c.c: OK\n" + tree.path("Copy/") + "text.txt: MISSING\n" +
                            tree.path("Copy/") + "sub/b.txt: AMBIGUOUS\n");
  // Four files were judged: c.c OK, a.txt and empty FAILED, text.txt MISSING. The ambiguous line
  // is not one of the 4 but is counted among the lines not checked, and it alone would already
  // keep the status from 0.
  EXPECT_EQ(run.errors,
            "verlix: 1 of 4 files OK, 2 FAILED, 1 MISSING, 0 UNREADABLE, 0 OUTSIDE ROOT; 1 lines not "
            "checked (1 AMBIGUOUS), 0 malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 1);
  // From standard input, printing only the problems.
  RunResult quiet = run_verlix({"--quiet", "--check", "-", "--root=Copy"}, tree.root(), {.standard_input = listing});
  EXPECT_EQ(quiet.output, tree.path("Copy/") + "a.txt: FAILED\n" + tree.path("Copy/") + "empty: FAILED\n" +
                              tree.path("Copy/") + "text.txt: MISSING\n" + tree.path("Copy/") +
                              "sub/b.txt: AMBIGUOUS\n");
  EXPECT_EQ(quiet.status, 1);
}

// verlix's JSON listing, checked: a file rewritten with its time set back,
// as a restore or a bad copy leaves it, is CORRUPT; one rewritten, FAILED.
TEST(Check, AJsonListingTellsCorruptionFromChange) {
  ScratchTree tree;
  make_check_tree(tree);
  const std::string list = tree.path("data.jsonl");
  // JSON lines record each file's times beside its size and CRC. That makes the verdict CORRUPT
  // possible, which the plain listing has no data for.
  ASSERT_EQ(run_verlix({"-s", "--format", "jsonl", tree.path("Data")}, tree.root(), {.standard_output = list}).status,
            0);
  RunResult same = run_verlix({"--check", list, "--new"}, tree.root());
  // The listing's paths are lowercased, yet the message names Data/ as it is on disk: the shared
  // directory has been looked up, not copied from the list. The announcement appears although
  // every file is OK and there is no summary.
  EXPECT_EQ(same.errors, "verlix: --new walks " + tree.path("Data/") +
                             ", the deepest directory that holds every path "
                             "of " +
                             list + "; no file outside it is called new\n");
  EXPECT_EQ(same.status, 0);
  // `stamp` keeps the old times of a.txt while it is rewritten, then gives them back; the change
  // time can't be restored this way, and the verdict is CORRUPT all the same. The short sleep
  // makes sure that c.c gets a modification time other than the recorded one. Both new contents
  // keep the old length.
  ASSERT_EQ(shell(tree.root(),
                  "touch -r Data/a.txt stamp && printf alphA > Data/a.txt && touch -r stamp Data/a.txt && "
                  "sleep 0.01 && printf charliE > Data/Sub/c.c"),
            0);
  RunResult changed = run_verlix({"--check", list, "--quiet"}, tree.root());
  EXPECT_EQ(changed.output,
            lowercased(tree.path("Data/a.txt")) + ": CORRUPT\n" + lowercased(tree.path("Data/Sub/c.c")) + ": FAILED\n");
  // 3 OK, 1 FAILED and 1 CORRUPT make the 5 files. For a JSON listing the summary has a CORRUPT
  // count that the plain listing's summaries don't show.
  EXPECT_EQ(changed.errors,
            "verlix: 3 of 5 files OK, 1 FAILED, 1 CORRUPT, 0 MISSING, 0 UNREADABLE; 0 lines not "
            "checked (0 AMBIGUOUS), 0 malformed, 0 excluded\n");
  EXPECT_EQ(changed.status, 1);
}

TEST(Check, MalformedLinesAndListsWithNothingToCheck) {
  ScratchTree tree;
  tree.file("f", "abc");
  write_file(tree.path("list"), std::string(HEADER) + line("352441c2", 3, tree.path("f")) + "not a line\n" +
                                    "Skipping file g - size is zero bytes in length\n");
  RunResult run = run_verlix({"--check", "list"}, tree.root());
  EXPECT_EQ(run.output, tree.path("f") + ": OK\n");
  // The two odd lines are counted apart: "not a line" is the malformed one, and the skipped file
  // g, named without its directory, is the one not checked. Neither spoils the status, as the one
  // file that could be judged is OK.
  EXPECT_EQ(run.errors,
            "verlix: list:4: malformed line skipped\nverlix: 1 of 1 files OK, 0 FAILED, 0 MISSING, 0 "
            "UNREADABLE; 1 lines not checked (0 AMBIGUOUS), 1 malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 0);
  // The only entry says that g could not be read when the listing was made. It gives no size or
  // CRC to compare, so the list counts as having nothing to check: status 2, not a pass.
  write_file(tree.path("nothing"), std::string(HEADER) + "Error encountered reading the file g\n");
  RunResult nothing = run_verlix({"--check", "nothing"}, tree.root());
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.errors.find("verlix: nothing holds no line to check\n"), std::string::npos);
  RunResult missing = run_verlix({"--check", "no-such-list"}, tree.root());
  EXPECT_EQ(missing.errors, "verlix: can't read no-such-list: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
}

// A tree listed, checked, changed in every way (a file added, one deleted,
// one renamed, one rewritten in place, one only touched) and audited.
TEST(Audit, ATreeListedChangedAndAudited) {
  ScratchTree tree;
  make_check_tree(tree);
  const std::string list = tree.path("data.lst");
  ASSERT_EQ(run_verlix({"-s", tree.path("Data")}, tree.root(), {.standard_output = list}).status, 0);
  // The list lies outside Data, and --root names the tree, so the audit has no directory to
  // announce: `errors` stays empty on the unchanged tree.
  const std::vector<std::string> audit = {"--check", list, "--new", "--root", tree.path("Data")};
  const std::string top = tree.path("Data/");
  RunResult same = run_verlix(audit, tree.root());
  EXPECT_EQ(same.output, top + "a.txt: OK\n" + top + "empty: OK\n" + top + "sub/b.txt: OK\n" + top + "sub/c.c: OK\n" +
                             top + "text.txt: OK\n");
  EXPECT_EQ(same.errors, "");
  EXPECT_EQ(same.status, 0);

  tree.file("Data/new.txt", "new");
  // One change of each kind. text.txt disappears; c.c moves up a directory under a new name but
  // keeps its content, by which it is recognised; a.txt changes without changing size. B.TXT gets
  // another time and stays OK, because a plain listing records no times.
  ASSERT_EQ(unlink(tree.path("Data/text.txt").c_str()), 0);
  ASSERT_EQ(rename(tree.path("Data/Sub/c.c").c_str(), tree.path("Data/c-moved.c").c_str()), 0);
  tree.file("Data/a.txt", "alphA");
  ASSERT_EQ(shell(tree.root(), "touch -d '2001-02-03 04:05:06' Data/Sub/B.TXT"), 0);
  RunResult changed = run_verlix(audit, tree.root());
  // The moved file takes one line, in the place where sub/c.c stood before, and is not reported a
  // second time as missing or as new. Files found on disk are printed in their spelling there,
  // listed ones in lower case after the root.
  EXPECT_EQ(changed.output, top + "a.txt: FAILED\n" + top + "empty: OK\n" + top + "sub/b.txt: OK\n" + top +
                                "c-moved.c: MOVED from " + top + "sub/c.c\n" + top + "new.txt: NEW\n" + top +
                                "text.txt: MISSING\n");
  // Of the 5 listed files 2 are OK, 1 FAILED, 1 MISSING and 1 MOVED. The NEW one was never listed
  // and stays outside the 5.
  EXPECT_EQ(changed.errors,
            "verlix: 2 of 5 files OK, 1 FAILED, 1 MISSING, 0 UNREADABLE, 0 OUTSIDE ROOT, 1 NEW, 1 "
            "MOVED; 0 lines not checked (0 AMBIGUOUS), 0 malformed, 0 excluded, 0 excluded from the "
            "walk\n");
  EXPECT_EQ(changed.status, 1);

  // Without --root the tree is the directory the listing's paths share; a
  // pattern and an exclusion narrow what is new; the list itself never is.
  ASSERT_EQ(shell(tree.root(), "cp data.lst Data/data.lst"), 0);
  tree.file("Data/Sub/skip.tmp", "x");
  // c-moved.c doesn't match *.txt, so the walk doesn't offer it and sub/c.c is now MISSING instead
  // of MOVED. Without --root a listed path is printed lowercased from its first letter, while
  // new.txt has the spelling of the disk.
  RunResult narrowed = run_verlix(
      {"--quiet", "--check", tree.path("Data/data.lst"), "--new", "--new-pattern", "*.txt", "--exclude", "*.tmp"},
      tree.root());
  const std::string lowered = lowercased(top);
  EXPECT_EQ(narrowed.output, lowered + "a.txt: FAILED\n" + top + "new.txt: NEW\n" + lowered + "sub/c.c: MISSING\n" +
                                 lowered + "text.txt: MISSING\n");
  EXPECT_EQ(narrowed.status, 1);
}

// The list, lying in the tree it covers, is known by what it is, however its
// path is spelt: never new.
TEST(Audit, TheListIsNeverNewHoweverItsPathIsSpelt) {
  ScratchTree tree;
  tree.file("p/f", "abc");
  // Gives the tree a directory q, from which one of the spellings below goes up and across to the
  // list.
  tree.file("q/g", "");
  // The listing is written outside p and moved in afterwards. Written there directly, it would
  // exist while p is being listed and could become an entry of its own.
  ASSERT_EQ(run_verlix({"-s", tree.path("p")}, tree.root(), {.standard_output = tree.path("x.lst")}).status, 0);
  ASSERT_EQ(rename(tree.path("x.lst").c_str(), tree.path("p/x.lst").c_str()), 0);
  ASSERT_EQ(symlink("p/x.lst", tree.path("link.lst").c_str()), 0);
  const struct {
    std::string folder;
    // Each pair is a current directory and the list's path as seen from it: a leading "./", a
    // doubled separator, a way up through "..", a symbolic link and the bare name.
    std::string list;
  } spellings[] = {{"", "./p/x.lst"}, {"", "p//x.lst"}, {"q", "../p/x.lst"}, {"", "link.lst"}, {"p", "x.lst"}};
  for (const auto& spelt : spellings) {
    RunResult run = run_verlix({"--check", spelt.list, "--new"}, tree.path(spelt.folder));
    // A single OK line. Had the list been taken for a new file, there would be a NEW line for
    // x.lst and status 1.
    EXPECT_EQ(run.output, lowercased(tree.path("p/f")) + ": OK\n") << spelt.list;
    EXPECT_EQ(run.status, 0) << spelt.list << run.errors;
  }
}

TEST(Audit, IgnoreMissingPassesOverWhatIsGoneButNeverPassesNothing) {
  ScratchTree tree;
  tree.file("set/f", "abc");
  tree.file("set/g", "abd");
  ASSERT_EQ(run_verlix({tree.path("set")}, tree.root(), {.standard_output = tree.path("list")}).status, 0);
  ASSERT_EQ(unlink(tree.path("set/g").c_str()), 0);
  RunResult run = run_verlix({"--check", "list", "--ignore-missing"}, tree.root());
  EXPECT_EQ(run.output, tree.path("set/f") + ": OK\n");
  // The missing file still counts in "1 of 2" and in the summary, marked as ignored, but has no
  // line of its own and leaves the status at 0.
  EXPECT_EQ(run.errors,
            "verlix: 1 of 2 files OK, 0 FAILED, 1 MISSING (ignored), 0 UNREADABLE; 0 lines not checked (0 "
            "AMBIGUOUS), 0 malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 0);
  // With the second file gone too, nothing is left to verify. This is status 1 even with
  // --ignore-missing: otherwise an emptied or wrong directory would pass as a good one.
  ASSERT_EQ(unlink(tree.path("set/f").c_str()), 0);
  RunResult none = run_verlix({"--check", "list", "--ignore-missing"}, tree.root());
  EXPECT_EQ(none.output, "");
  EXPECT_NE(none.errors.find("verlix: none of the files list names was found: nothing was verified\n"),
            std::string::npos)
      << none.errors;
  EXPECT_EQ(none.status, 1);
}

// The statuses: 0 only when the tree matches its list, 1 when it differs,
// 2 when the list can't be read or the root or the tree can't be found.
TEST(Audit, StatusesSayMatchDifferOrTrouble) {
  ScratchTree tree;
  tree.file("set/f", "abc");
  ASSERT_EQ(run_verlix({tree.path("set")}, tree.root(), {.standard_output = tree.path("list")}).status, 0);
  EXPECT_EQ(run_verlix({"--check", "list", "--new"}, tree.root()).status, 0);
  // A file that the list doesn't name. Just the runs with --new can see it; the plain check below
  // still gives 0.
  tree.file("set/g", "new");
  RunResult grown = run_verlix({"--check", "list", "--new"}, tree.root());
  EXPECT_EQ(grown.output, tree.path("set/f") + ": OK\n" + tree.path("set/g") + ": NEW\n");
  EXPECT_EQ(grown.status, 1);
  EXPECT_EQ(run_verlix({"--check", "list"}, tree.root()).status, 0);
  // A root that doesn't exist is reported once, with status 2, instead of a MISSING line for every
  // file of the list.
  RunResult no_root = run_verlix({"--check", "list", "--root", tree.path("nowhere")}, tree.root());
  EXPECT_EQ(no_root.output, "");
  EXPECT_EQ(no_root.errors,
            "verlix: can't find the directory " + tree.path("nowhere/") + ": No such file or directory\n");
  EXPECT_EQ(no_root.status, 2);
  EXPECT_EQ(run_verlix({"--check", "no-list", "--new"}, tree.root()).status, 2);
  RunResult letters = run_verlix({"--check", "-r", "list"}, tree.root());
  EXPECT_EQ(letters.errors, "verlix: --check takes only the letters 'a'\n");
  // With --new the letter r has a walk to apply to. Status 1 says that the tree differs: set/g
  // lies in the walked directory itself, not in a sub-directory that r would leave out.
  EXPECT_EQ(run_verlix({"--check", "-r", "list", "--new"}, tree.root()).status, 1);
  // Options that mean something just beside another one are refused by name when it is absent.
  EXPECT_EQ(run_verlix({"--new", "x"}, tree.root()).errors, "verlix: --new goes with --check\n");
  EXPECT_EQ(run_verlix({"--check", "list", "--new-pattern", "*.c"}, tree.root()).errors,
            "verlix: --new-pattern goes with --check --new\n");
  // The pattern is matched against the names in each directory, which hold no separator.
  RunResult separator = run_verlix({"--check", "list", "--new", "--new-pattern", "set/*.c"}, tree.root());
  EXPECT_EQ(separator.output, "");
  EXPECT_EQ(separator.errors, "verlix: --new-pattern takes a pattern of names, without a separator: set/*.c\n");
  // A pattern that could match no name is a mistake on the command line, status 7, and not an
  // audit that finds nothing new.
  EXPECT_EQ(separator.status, 7);
}

// Without --root, the audit of a listing walks the deepest directory that
// holds every listed path, and says so: a listing of q/ whose files all lie
// in q/sub/ does not see a file in q/.
TEST(Audit, SaysWhichDirectoryItWalksWhenNoRootNamesIt) {
  ScratchTree tree;
  tree.file("q/sub/a", "a");
  tree.file("q/sub/b", "b");
  // Asked for q/, but both files lie in q/sub/, and the list holds just their paths. Nothing in it
  // says that q/ was the directory listed.
  ASSERT_EQ(run_verlix({"-s", "q/"}, tree.root(), {.standard_output = tree.path("list")}).status, 0);
  // Lies above the directory that will be walked, so it is not called new and the status stays 0.
  // This is the case the announcement warns about.
  tree.file("q/beside", "new");
  RunResult audit = run_verlix({"--check", "list", "--new", "--quiet"}, tree.root());
  EXPECT_EQ(audit.output, "");
  EXPECT_EQ(audit.errors, "verlix: --new walks " + tree.path("q/sub/") +
                              ", the deepest directory that holds every path of list; no file outside it is called "
                              "new\n");
  EXPECT_EQ(audit.status, 0);
  // A directory given is not announced; nor does another shard than the first announce it.
  RunResult rooted = run_verlix({"--check", "list", "--new", "--quiet", "--root", "q/sub"}, tree.root());
  EXPECT_EQ(rooted.errors, "");
  EXPECT_EQ(rooted.status, 0);
  // Shards are numbered from 0, so 1/2 is the second of two. Run side by side, shards would
  // otherwise repeat the announcement once each.
  EXPECT_EQ(run_verlix({"--check", "list", "--new", "--quiet", "--shard", "1/2"}, tree.root()).errors, "");
}

// With --root, a name that leads out of it is not read; without, it is
// followed. A lowercased listing finds paths with "./" and "//" as the
// exact one does.
TEST(Check, ARootHoldsTheCheckAndDotsResolveAsInTheExactPath) {
  ScratchTree tree;
  tree.file("A/inside", "abc");
  tree.file("outside/secret", "secret");
  // The names in an SFV file are relative to the folder of the file, here A, and not to the
  // current directory, the tree's root. The second name therefore leads out of A to a file that
  // exists and whose CRC is right.
  write_file(tree.path("A/list.sfv"), "inside 352441C2\n../outside/secret " + upper_crc("secret") + "\n");
  RunResult followed = run_verlix({"--check", tree.path("A/list.sfv")}, tree.root());
  EXPECT_EQ(followed.output, "inside: OK\n../outside/secret: OK\n");
  EXPECT_EQ(followed.status, 0);
  // The same list with A as root. The file outside exists and would match, but it is not judged by
  // its content: OUTSIDE ROOT and status 1.
  RunResult held = run_verlix({"--check", tree.path("A/list.sfv"), "--root", tree.path("A")}, tree.root());
  EXPECT_EQ(held.output, "inside: OK\n../outside/secret: OUTSIDE ROOT\n");
  EXPECT_EQ(held.status, 1);
  // The same escape in a plain listing with full paths. Taken as text, both begin with A/, so the
  // rest after it is "inside" and "../outside/secret"; the root replaces the shared part and the
  // ".." still leads out.
  write_file(tree.path("list"), std::string(HEADER) + line("352441c2", 3, tree.path("A/inside")) +
                                    line(crc_hex("secret"), 6, tree.path("A/../outside/secret")));
  RunResult listed = run_verlix({"--check", "list", "--root", tree.path("A")}, tree.root());
  EXPECT_EQ(listed.output, tree.path("A/") + "inside: OK\n" + tree.path("A/") + "../outside/secret: OUTSIDE ROOT\n");
  EXPECT_EQ(listed.status, 1);

  // A listing keeps the path as it was typed, "/./A/" or "//A/". The lowercased lookup has to take
  // such empty and "." parts as the system does, and prints them back unchanged.
  for (const char* spelling : {"/./A/", "//A/"}) {
    const std::string listing = tree.path("dotted");
    ASSERT_EQ(run_verlix({"-s", tree.root() + spelling}, tree.root(), {.standard_output = listing}).status, 0);
    RunResult run = run_verlix({"--check", listing}, tree.root());
    const std::string top = lowercased(tree.root() + spelling);
    // A holds list.sfv by now, so two files are listed.
    EXPECT_EQ(run.output, top + "inside: OK\n" + top + "list.sfv: OK\n") << spelling << read_file(listing);
    EXPECT_EQ(run.status, 0) << spelling;
  }
}

// Two names that fold to one are never guessed between, and never pass.
// Case twins (abc.txt and ABC.txt) share one path in a sorted listing: the
// unchanged tree checks OK as a whole, audited and in shards too; twins
// rewritten to one size can't be told apart, and are never guessed at.
TEST(Check, CaseTwinsOfALowercasedListingCheckAsAGroup) {
  ScratchTree tree;
  // Both twins are 3 bytes long and differ in content. The listing gives them the same lowercased
  // path on two lines, so a line can't be tied to a file by its name, and the two have to be
  // judged together.
  tree.file("set/abc.txt", "abc");
  tree.file("set/ABC.txt", "xyz");
  tree.file("set/other", "12345");
  ASSERT_EQ(run_verlix({"-s", tree.path("set")}, tree.root(), {.standard_output = tree.path("list")}).status, 0);
  const std::string twin = lowercased(tree.path("set/abc.txt"));
  const std::string other = lowercased(tree.path("set/other"));
  // Once as a plain check and once as an audit: with --new neither twin may be taken for an
  // unlisted file.
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--new"}}) {
    std::vector<std::string> arguments = {"--check", "list"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    RunResult run = run_verlix(arguments, tree.root());
    // `other` comes first although the twins sort before it: names with several candidates are
    // settled after the rest.
    EXPECT_EQ(run.output, other + ": OK\n" + twin + ": OK\n" + twin + ": OK\n") << options.size();
    const std::string walks =
        "verlix: --new walks " + tree.path("set/") +
        ", the deepest directory that holds every path of list; no file outside it is called new\n";
    EXPECT_EQ(run.errors, options.empty() ? "" : walks) << options.size();
    EXPECT_EQ(run.status, 0) << options.size();
    std::string sharded;
    // Shards 0 and 1 of 2 are the whole list. Both have to end with 0, so neither may see half of
    // the pair and call it a failure.
    for (const char* shard : {"0/2", "1/2"}) {
      std::vector<std::string> in_shard = arguments;
      in_shard.insert(in_shard.end(), {"--shard", shard});
      RunResult part = run_verlix(in_shard, tree.root());
      EXPECT_EQ(part.status, 0) << shard << part.errors;
      sharded += part.output;
    }
    // Just the lengths are compared, since the shards' outputs joined together may have the lines
    // in another order than the single run. A line lost or printed twice still shows.
    EXPECT_EQ(sharded.size(), run.output.size()) << sharded;
  }
  // Both keep 3 bytes and neither has a CRC from the list any more, so nothing tells which line
  // belongs to which file. The result is one AMBIGUOUS line for each listed line and status 1.
  tree.file("set/abc.txt", "abd");
  tree.file("set/ABC.txt", "xyw");
  RunResult run = run_verlix({"--check", "list", "--quiet"}, tree.root());
  EXPECT_EQ(run.output, twin + ": AMBIGUOUS\n" + twin + ": AMBIGUOUS\n");
  EXPECT_EQ(run.status, 1);
}

// A FIFO is skipped in a listing, checks OK while it is one, is left out
// of SFV files (which other tools then read without waiting at it), and
// differs in kind from a regular file.
TEST(Check, SpecialFilesAreCheckedAsTheListingSaysAndLeftOutOfSfv) {
  ScratchTree tree;
  tree.file("set/f", "abc");
  ASSERT_EQ(mkfifo(tree.path("set/p").c_str(), 0644), 0);
  ASSERT_EQ(run_verlix({"-s", tree.path("set")}, tree.root(), {.standard_output = tree.path("list")}).status, 0);
  // The listing has a line for the FIFO, of the same kind as for an empty file. That line is what
  // the check below compares with the kind of file on disk.
  ASSERT_NE(read_file(tree.path("list")).find("Skipping file " + lowercased(tree.path("set/p"))), std::string::npos);
  RunResult checked = run_verlix({"--check", "list"}, tree.root());
  EXPECT_EQ(checked.output, lowercased(tree.path("set/f")) + ": OK\n" + lowercased(tree.path("set/p")) + ": OK\n");
  EXPECT_EQ(checked.status, 0);

  RunResult sfv = run_verlix({"--format", "sfv", "-s", tree.path("set")}, tree.root());
  // The FIFO is mentioned in an SFV comment, which other tools pass over. The status is 0, unlike
  // the 8 for a regular file whose name the format can't hold.
  EXPECT_EQ(sfv.output, "; Generated by verlix " VERLIX_VERSION "\nf 352441C2\n; not a regular file, left out: p\n");
  EXPECT_EQ(sfv.status, 0);
  write_file(tree.path("set/set.sfv"), sfv.output);
  // With --new neither the FIFO nor set.sfv itself, which lies in the tree it covers, is reported.
  EXPECT_EQ(run_verlix({"--check", tree.path("set/set.sfv"), "--new"}, tree.root()).output, "f: OK\n");
  for (const char* tool : {"rhash -c", "cksfv -q -f"}) {
    // The tool's name is the part before the first blank: "rhash -c" gives "rhash". A tool that
    // isn't installed is passed over, as the rest of the test doesn't depend on it.
    const std::string name = std::string(tool).substr(0, std::string(tool).find(' '));
    if (have_tool(name.c_str())) {
      // Opening a FIFO for reading waits until something writes to it. Should a tool try that,
      // `timeout` ends it after 20 seconds with a non-zero status and the test fails instead of
      // hanging.
      EXPECT_EQ(shell(tree.path("set"), "timeout 20 " + std::string(tool) + " set.sfv >/dev/null 2>&1"), 0) << tool;
    }
  }

  // The regular file is empty on purpose: a FIFO has size 0 too, so just the kind of file tells
  // the two p apart.
  tree.file("A/p", "");
  tree.file("A/f", "abc");
  tree.file("B/f", "abc");
  ASSERT_EQ(mkfifo(tree.path("B/p").c_str(), 0644), 0);
  RunResult compared = run_verlix({"--compare", tree.path("A"), tree.path("B")}, tree.root());
  EXPECT_EQ(compared.output, "file in A, special file in B   p\n" + summary(2, 1, 0, 0, 0));
  EXPECT_EQ(compared.status, 1);
}

// A path to compare that is not there is trouble, not an empty tree.
TEST(Compare, APathThatIsNotThereIsTrouble) {
  ScratchTree tree;
  tree.file("B/x", "1");
  // Both forms of a path are tried, without and with the separator at the end, each against a
  // second missing path and against a tree that exists. Not even a summary is printed; taken for
  // an empty tree, the missing one would turn B/x into "only in B".
  for (const char* missing : {"nothing", "missing/"}) {
    RunResult both = run_verlix({"--compare", tree.path(missing), tree.path("missing-too")}, tree.root());
    EXPECT_EQ(both.output, "") << missing;
    EXPECT_EQ(both.status, 2) << missing;
    RunResult one = run_verlix({"--compare", tree.path(missing), tree.path("B")}, tree.root());
    EXPECT_EQ(one.output, "") << missing;
    EXPECT_EQ(one.status, 2) << missing;
  }
  RunResult named = run_verlix({"--compare", tree.path("nothing"), tree.path("B")}, tree.root());
  // Without a separator at the end the path may name a file, and the message is short; with one it
  // is a directory, and the system's reason is added.
  EXPECT_EQ(named.errors, "verlix: can't find " + tree.path("nothing") + "\n");
  RunResult directory = run_verlix({"--compare", tree.path("missing/"), tree.path("B")}, tree.root());
  EXPECT_EQ(directory.errors,
            "verlix: can't find the directory " + tree.path("missing/") + ": No such file or directory\n");
}

// A NUL would cut the name where the system reads it: "Real.txt<NUL>-gone"
// must not check Real.txt, and no NUL reaches the output.
TEST(Check, TakesALineHoldingANulForMalformed) {
  using namespace std::string_literals;
  ScratchTree tree;
  tree.file("Real.txt", "abc");
  const std::string real = tree.path("Real.txt");
  // This string hides the function summary() inside this test. Both cases have one good line and
  // two malformed ones, so they share it.
  const std::string summary =
      "verlix: 1 of 1 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 0 lines not checked (0 "
      "AMBIGUOUS), 2 malformed, 0 excluded\n";
  const struct {
    std::string list;
    std::string output;
    std::string errors;
  } cases[] = {
      {"Real.txt 352441C2\nReal.txt\0-does-not-exist 352441C2\n; note\0\n"s, "Real.txt: OK\n",
       "verlix: list:2: malformed line skipped\nverlix: list:3: malformed line skipped\n" + summary},
      {HEADER + line("352441c2", 3, real) + "352441c2            3   " + real + "\0-does-not-exist\n"s +
           "\\352441c2            3   " + real + "\\x00-does-not-exist\n",
       real + ": OK\n", "verlix: list:4: malformed line skipped\nverlix: list:5: malformed line skipped\n" + summary},
  };
  for (const auto& c : cases) {
    write_file(tree.path("list"), c.list);
    RunResult run = run_verlix({"--check", "list"}, tree.root());
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
    // Malformed lines are reported but don't fail a check whose other line is OK.
    EXPECT_EQ(run.status, 0);
  }
}

// Makes a FIFO at `path` and writes `text` into it from another thread once a
// reader has opened it, after a pause, as `<(sleep 0.3; cat list)` does. The
// writer gives up when no reader comes within ten seconds.
std::thread slow_writer(const std::string& path, std::string text) {
  // Made on the calling thread, before the writer starts, so the FIFO is there by the time this
  // returns and the program under test can open it.
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  // Path and text are copied or moved into the thread, which goes on after this function has
  // returned. The caller has to join it: destroying a std::thread that is still joinable ends the
  // process.
  return std::thread([path, text = std::move(text)] {
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Without a reader, a non-blocking open for writing fails with ENXIO.
    while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fd < 0) return;
    // The reader has the FIFO open but finds nothing in it yet. One that takes "no data so far"
    // for the end of the list would stop here with an empty list.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Clears O_NONBLOCK, which was needed for the open alone, so that the write waits for room
    // instead of failing or stopping short.
    fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // With the last writer gone the reader sees the end of the file; until then it would go on
    // waiting.
    close(fd);
  });
}

TEST(Check, ReadsListsAndPatternFilesFromPipesAsTheirWritersWrite) {
  ScratchTree tree;
  tree.file("set/a", "abc");
  tree.file("set/b", "hello");
  // One FIFO serves as a list to check, the other as a file of exclusion patterns. In the second
  // case the pattern "a" leaves out set/a, so just set/b is listed.
  const struct {
    std::string fifo;
    std::string text;
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {"list", "set/a 352441C2\nset/b 3610A686\n", {"--check", "list"}, "set/a: OK\nset/b: OK\n"},
      {"patterns", "a\n", {"--exclude-from", "patterns", "set/"}, HEADER + line("3610a686", 5, tree.path("set/b"))},
  };
  for (const auto& c : cases) {
    // The writer has to be running before run_verlix, which returns when the program has ended,
    // and is joined before the checks so that no thread outlives the loop's round.
    std::thread writer = slow_writer(tree.path(c.fifo), c.text);
    RunResult run = run_verlix(c.arguments, tree.root());
    writer.join();
    EXPECT_EQ(run.output, c.output) << c.fifo;
    EXPECT_EQ(run.errors, "") << c.fifo;
    EXPECT_EQ(run.status, 0) << c.fifo;
  }
}

// A list that is no regular file, a FIFO elsewhere or the pipe of `<(...)`
// in /dev/fd, is read as standard input is: its names are taken from the
// current directory, which is also the tree --new walks.
TEST(Check, TakesTheNamesOfAListFromAPipeFromTheCurrentDirectory) {
  ScratchTree tree;
  // The files are under work/, while the FIFO is in fifos/ beside it. The name set/a can be found
  // from the current directory but not from the folder of the list, so an OK shows which one was
  // used.
  tree.file("work/set/a", "abc");
  tree.file("work/set/b", "hello");
  ASSERT_EQ(mkdir(tree.path("fifos").c_str(), 0700), 0);
  const std::string sfv = "set/a 352441C2\nset/b 3610A686\n";
  write_file(tree.path("list.sfv"), sfv);
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--new"}}) {
    std::vector<std::string> arguments = {"--check", "../fifos/list"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::thread writer = slow_writer(tree.path("fifos/list"), sfv);
    RunResult run = run_verlix(arguments, tree.path("work"));
    writer.join();
    // slow_writer makes the FIFO anew in each round, and mkfifo fails on a path that exists.
    unlink(tree.path("fifos/list").c_str());
    EXPECT_EQ(run.output, "set/a: OK\nset/b: OK\n") << options.size();
    EXPECT_EQ(run.errors, "") << options.size();
    EXPECT_EQ(run.status, 0) << options.size();
    // bash is named because `<(...)` is not part of the POSIX shell that system() runs.
    // VERLIX_BINARY is joined in as a string literal and put in single quotes inside the
    // double-quoted script. Output and messages both go to ../out, outside the directory that
    // --new walks, so the file can't be reported as new.
    const std::string substituted = "bash -c \"'" VERLIX_BINARY "' --check <(cat ../list.sfv) " +
                                    (options.empty() ? "" : options[0]) + " > ../out 2>&1\"";
    EXPECT_EQ(shell(tree.path("work"), substituted), 0) << read_file(tree.path("out"));
    EXPECT_EQ(read_file(tree.path("out")), "set/a: OK\nset/b: OK\n");
  }
}

// A list is read as a stream with a limit on its lines' length: a device of
// zeros, one endless line, ends the check at once, in little memory.
TEST(Check, ALineTooLongEndsTheCheckAtOnce) {
  ScratchTree tree;
  RunOptions options;
  // A sanitized build reserves more address space than such a limit allows.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  options.limits = {{RLIMIT_AS, 512ull << 20}};
#endif
  // /dev/zero has neither a newline nor an end, so a reader without a limit would go on until its
  // memory or this time runs out.
  options.timeout_seconds = 20;
  RunResult run = run_verlix({"--check", "/dev/zero"}, tree.root(), options);
  EXPECT_EQ(run.output, "");
  // The limit is 262144 bytes, 256 KiB. The endless line counts as one malformed line, and the
  // summary still comes, with 0 of 0 files. Breaking off is status 2, unlike a malformed line that
  // is merely skipped.
  EXPECT_EQ(run.errors,
            "verlix: /dev/zero:1: line longer than 262144 bytes; the list is read no further\n"
            "verlix: 0 of 0 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 0 lines not checked (0 AMBIGUOUS), 1 "
            "malformed, 0 excluded\n");
  EXPECT_EQ(run.status, 2);
}

// With --one-file-system, the line of a file whose folder lies on another
// file system than the listing's top directory is not checked but counted
// as excluded; the summary shows the count when anything else is not OK.
TEST(Check, OneFileSystemLeavesOutTheFilesOfOtherFileSystems) {
  ScratchTree tree;
  struct stat own {
  }, shm{};
  // st_dev tells file systems apart. The test needs a second one it can write to, so it is skipped
  // where /dev/shm doesn't exist or belongs to the same one as the scratch tree.
  if (stat(tree.root().c_str(), &own) != 0 || stat("/dev/shm", &shm) != 0 || own.st_dev == shm.st_dev)
    GTEST_SKIP() << "no other file system at /dev/shm";
  // mkdtemp writes the directory's final name over the X's, so this has to be an array and not a
  // pointer to a literal.
  char elsewhere[] = "/dev/shm/verlix-check-XXXXXX";
  ASSERT_NE(mkdtemp(elsewhere), nullptr);
  write_file(std::string(elsewhere) + "/b", "hello");
  tree.file("top/a", "abc");
  // The link brings a folder of the other file system under top/. The listing is put together by
  // hand below, so that it names a file through the link whatever a walk would do there.
  tree.symlink(elsewhere, "top/shm");
  const std::string list = line("352441c2", 3, tree.path("top/a")) + line("3610a686", 5, tree.path("top/shm/b"));
  write_file(tree.path("list"), HEADER + list);
  RunResult plain = run_verlix({"--check", "list"}, tree.root());
  EXPECT_EQ(plain.output, tree.path("top/a") + ": OK\n" + tree.path("top/shm/b") + ": OK\n");
  // top/, which both paths share, lies on the scratch tree's file system, and b's folder doesn't.
  // b gets no line, and as the remaining file is OK, no summary either.
  RunResult one = run_verlix({"--check", "list", "--one-file-system"}, tree.root());
  EXPECT_EQ(one.output, tree.path("top/a") + ": OK\n");
  EXPECT_EQ(one.errors, "");
  EXPECT_EQ(one.status, 0);
  // Makes one file fail so that the summary appears. It says "0 of 1 files": the excluded one is
  // counted at the end and not in the total.
  tree.file("top/a", "changed");
  RunResult changed = run_verlix({"--check", "list", "--one-file-system"}, tree.root());
  EXPECT_EQ(changed.output, tree.path("top/a") + ": FAILED\n");
  EXPECT_EQ(changed.errors,
            "verlix: 0 of 1 files OK, 1 FAILED, 0 MISSING, 0 UNREADABLE; 0 lines not checked (0 "
            "AMBIGUOUS), 0 malformed, 1 excluded\n");
  EXPECT_EQ(changed.status, 1);
  // This directory lies outside the scratch tree, so it is removed here, the file first because
  // rmdir takes empty directories alone.
  std::remove((std::string(elsewhere) + "/b").c_str());
  rmdir(elsewhere);
}

// Names SFV can hold: spaces, UTF-8, a ';' that is not the first character.
void make_sfv_tree(const ScratchTree& tree) {
  // The tests that use this tree write these contents' CRCs out as literals, so a changed content
  // needs a new CRC there. 3610a686, for instance, belongs to "hello", not to the "hello world"
  // used here.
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
  // Names are relative to the directory given and sorted as whole paths. The empty file has a line
  // like any other, with the CRC 00000000, where the plain listing would say it was skipped.
  EXPECT_EQ(run.output, "; Generated by verlix " VERLIX_VERSION
                        "\n"
                        "empty 00000000\n"
                        "grüße/ünïcode ☃.txt 3683A5B3\n"
                        "plain.bin 352441C2\n"
                        "sub/not;first 8CDC1683\n"
                        "with spaces.txt 0D4A1185\n");
  EXPECT_EQ(run.status, 0);
  // A second run has to give the same bytes, so nothing like the time of day may get into the
  // header.
  EXPECT_EQ(run_verlix({"--format", "sfv", "-s", tree.path("set")}, tree.root()).output, run.output);
  // Written into set/ itself, because the names in it are resolved from the folder of the list.
  write_file(tree.path("set/set.sfv"), run.output);
  EXPECT_EQ(run_verlix({"--check", tree.path("set/set.sfv")}, tree.root()).status, 0);
  // The skip comes after the checks that need verlix alone, so those count on every machine.
  if (!have_tool("rhash") || !have_tool("cksfv")) GTEST_SKIP() << "rhash or cksfv is not installed";
  EXPECT_EQ(shell(tree.path("set"), "rhash -c set.sfv >/dev/null 2>&1"), 0);
  EXPECT_EQ(shell(tree.path("set"), "cksfv -q -f set.sfv >/dev/null 2>&1"), 0);
  // The same length with another content. The tools must now refuse the file, which shows that
  // their earlier status 0 came from reading these lines and not from ignoring them.
  tree.file("set/plain.bin", "abd");
  EXPECT_NE(shell(tree.path("set"), "rhash -c set.sfv >/dev/null 2>&1"), 0);
  EXPECT_NE(shell(tree.path("set"), "cksfv -q -f set.sfv >/dev/null 2>&1"), 0);
}

TEST(Sfv, ChecksFilesOtherToolsWrote) {
  if (!have_tool("rhash") || !have_tool("cksfv")) GTEST_SKIP() << "rhash or cksfv is not installed";
  ScratchTree tree;
  make_sfv_tree(tree);
  // The quotes are for the shell, which would split names at blanks and end the command at ';'.
  // Both tools write their lines in this order, and the check keeps the order of the list, so the
  // expected output is not sorted.
  const std::string names = "plain.bin 'with spaces.txt' 'grüße/ünïcode ☃.txt' 'sub/not;first' empty";
  ASSERT_EQ(shell(tree.path("set"), "rhash --sfv " + names + " > rhash.sfv 2>/dev/null"), 0);
  ASSERT_EQ(shell(tree.path("set"), "cksfv " + names + " > cksfv.sfv 2>/dev/null"), 0);
  for (const char* list : {"set/rhash.sfv", "set/cksfv.sfv"}) {
    RunResult run = run_verlix({"--check", tree.path(list)}, tree.root());
    EXPECT_EQ(run.output, "plain.bin: OK\nwith spaces.txt: OK\ngrüße/ünïcode ☃.txt: OK\nsub/not;first: OK\nempty: OK\n")
        << list << "\n"
        << read_file(tree.path(list));
    EXPECT_EQ(run.status, 0) << list;
  }
}

TEST(Sfv, RefusesNamesItCanNotHoldAndSaysTheFileIsIncomplete) {
  ScratchTree tree;
  tree.file("set/;comment-like", "1");
  tree.file("set/fine", "abc");
  RunResult run = run_verlix({"--format", "sfv", tree.path("set")}, tree.root());
  // The name that fits is still written, and status 8 with the message says that the list doesn't
  // cover everything. Without that status a caller could take the short file for a whole one.
  EXPECT_EQ(run.output, "; Generated by verlix " VERLIX_VERSION "\nfine 352441C2\n");
  EXPECT_EQ(run.errors, "verlix: ;comment-like can't be named in SFV: it begins with ';'\n");
  EXPECT_EQ(run.status, 8);
}

TEST(BsdTags, WritesTagsOtherToolsCheck) {
  ScratchTree tree;
  make_sfv_tree(tree);
  RunResult run = run_verlix({"--format", "bsd", "-s", tree.path("set")}, tree.root());
  // Tags use lower-case digits where SFV has upper-case ones, and no header line is written.
  EXPECT_EQ(run.output,
            "CRC32 (empty) = 00000000\n"
            "CRC32 (grüße/ünïcode ☃.txt) = 3683a5b3\n"
            "CRC32 (plain.bin) = 352441c2\n"
            "CRC32 (sub/not;first) = 8cdc1683\n"
            "CRC32 (with spaces.txt) = 0d4a1185\n");
  EXPECT_EQ(run.status, 0);
  write_file(tree.path("set/set.bsd"), run.output);
  EXPECT_EQ(run_verlix({"--check", tree.path("set/set.bsd")}, tree.root()).status, 0);
  if (!have_tool("rhash")) GTEST_SKIP() << "rhash is not installed";
  EXPECT_EQ(shell(tree.path("set"), "rhash -c set.bsd >/dev/null 2>&1"), 0);
  tree.file("set/plain.bin", "abd");
  // The counterpart of the passing check: with a content of equal length but another CRC, rhash
  // must report a failure.
  EXPECT_NE(shell(tree.path("set"), "rhash -c set.bsd >/dev/null 2>&1"), 0);
}

TEST(BsdTags, RefusesNamesItCanNotHoldAndSaysTheFileIsIncomplete) {
  ScratchTree tree;
  tree.file("set/new\nline", "1");
  tree.file("set/fine", "abc");
  RunResult run = run_verlix({"--format", "bsd", tree.path("set")}, tree.root());
  EXPECT_EQ(run.output, "CRC32 (fine) = 352441c2\n");
  // The refused name holds a newline, so the message shows it as \n and begins with a backslash.
  // Written into the list as it is, the name would have broken one tag into two lines.
  EXPECT_EQ(run.errors, "\\verlix: new\\nline can't be named in BSD tags: it holds a control character\n");
  EXPECT_EQ(run.status, 8);
}

// Readers drop blanks at either end of a name ("trail " was read back as
// "trail", MISSING); rhash drops a first '*' and reads a backslash as a
// separator; an SFV reader takes a first ';' or '#' for a comment, while a
// tag's line begins with "CRC32". Such names are refused, by one rule for
// both formats; the same characters elsewhere in a name are written, and
// every reader checks the whole file.
TEST(ChecksumFiles, RefuseNamesThatReadersWouldReadBackAsOthers) {
  // For each format: the list written, the refusals on standard error, what verlix prints when
  // checking that list, and the other tools that have to accept it. The twelve names split into 5
  // written and 7 refused for SFV, 7 and 5 for BSD tags; #hash and ;semi make the difference.
  const struct {
    const char* format;
    std::string listing;
    std::string refusals;
    std::string check;
    std::vector<std::string> peers;
  } formats[] = {
      {"sfv",
       "; Generated by verlix " VERLIX_VERSION "\n"
       "fine BEA95492\n"
       "mid  dle 793A7CC3\n"
       "sub/ ok 00E89BA7\n"
       "sub/#ok 02AE25FE\n"
       "sub/*ok 0D7F1E71\n",
       "verlix:  lead can't be named in SFV: it begins with a blank\n"
       "verlix: #hash can't be named in SFV: it begins with '#'\n"
       "verlix: *star can't be named in SFV: it begins with '*'\n"
       "verlix: ;semi can't be named in SFV: it begins with ';'\n"
       "verlix: back\\slash can't be named in SFV: it holds a backslash\n"
       "verlix: sub/ok  can't be named in SFV: it ends with a blank\n"
       "verlix: trail  can't be named in SFV: it ends with a blank\n",
       "fine: OK\nmid  dle: OK\nsub/ ok: OK\nsub/#ok: OK\nsub/*ok: OK\n",
       {"rhash -c", "cksfv -q -f"}},
      {"bsd",
       "CRC32 (#hash) = b0bf1f6d\n"
       "CRC32 (;semi) = c378b425\n"
       "CRC32 (fine) = bea95492\n"
       "CRC32 (mid  dle) = 793a7cc3\n"
       "CRC32 (sub/ ok) = 00e89ba7\n"
       "CRC32 (sub/#ok) = 02ae25fe\n"
       "CRC32 (sub/*ok) = 0d7f1e71\n",
       "verlix:  lead can't be named in BSD tags: it begins with a blank\n"
       "verlix: *star can't be named in BSD tags: it begins with '*'\n"
       "verlix: back\\slash can't be named in BSD tags: it holds a backslash\n"
       "verlix: sub/ok  can't be named in BSD tags: it ends with a blank\n"
       "verlix: trail  can't be named in BSD tags: it ends with a blank\n",
       "#hash: OK\n;semi: OK\nfine: OK\nmid  dle: OK\nsub/ ok: OK\nsub/#ok: OK\nsub/*ok: OK\n",
       {"rhash -c"}},
  };
  std::string missing_peers;
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    ScratchTree tree;
    // Every file's content is its own name, so each CRC is different and a name read back as
    // another one can't check OK by chance. The rules look at the ends of the whole path: "sub/
    // ok" and "sub/#ok" are written, while "sub/ok " is refused.
    for (const char* name : {" lead", "trail ", "#hash", ";semi", "*star", "back\\slash", "fine", "mid  dle", "sub/ ok",
                             "sub/#ok", "sub/*ok", "sub/ok "})
      tree.file(std::string("set/") + name, name);
    RunResult run = run_verlix({"--format", f.format, "-s", tree.path("set")}, tree.root());
    EXPECT_EQ(run.output, f.listing);
    EXPECT_EQ(run.errors, f.refusals);
    EXPECT_EQ(run.status, 8);
    write_file(tree.path("set/set.list"), run.output);
    RunResult check = run_verlix({"--check", tree.path("set/set.list")}, tree.root());
    EXPECT_EQ(check.output, f.check);
    // The list as written is complete in itself and passes, although writing it gave status 8.
    EXPECT_EQ(check.status, 0);
    for (const std::string& peer : f.peers) {
      const std::string tool = peer.substr(0, peer.find(' '));
      if (!have_tool(tool.c_str())) {
        // Collected instead of skipping at once, since GTEST_SKIP would leave the test and the
        // second format would go unchecked.
        missing_peers += " " + tool;
        continue;
      }
      EXPECT_EQ(shell(tree.path("set"), peer + " set.list >/dev/null 2>&1"), 0) << peer;
    }
  }
  if (!missing_peers.empty()) GTEST_SKIP() << "not installed, so not checked with:" << missing_peers;
}

// rhash writes the checksum-first form of coreutils' tools with --simple and
// BSD tags with --bsd; a '*' before a name marks binary mode.
TEST(CoreutilsForms, ChecksListsRhashWrote) {
  if (!have_tool("rhash")) GTEST_SKIP() << "rhash is not installed";
  ScratchTree tree;
  make_sfv_tree(tree);
  const std::string names = "plain.bin 'with spaces.txt' 'grüße/ünïcode ☃.txt' 'sub/not;first' empty";
  ASSERT_EQ(shell(tree.path("set"), "rhash --simple --crc32 " + names + " > simple.txt 2>/dev/null"), 0);
  ASSERT_EQ(shell(tree.path("set"), "rhash --bsd --crc32 " + names + " > tags.txt 2>/dev/null"), 0);
  // On each line the first pair of blanks, the one between CRC and name, becomes a blank and a
  // '*': "352441c2  plain.bin" turns into "352441c2 *plain.bin". Single blanks, as in "with
  // spaces.txt", stay.
  ASSERT_EQ(shell(tree.path("set"), "sed 's/  / */' simple.txt > binary.txt"), 0);
  for (const char* list : {"set/simple.txt", "set/tags.txt", "set/binary.txt"}) {
    RunResult run = run_verlix({"--check", tree.path(list)}, tree.root());
    EXPECT_EQ(run.output, "plain.bin: OK\nwith spaces.txt: OK\ngrüße/ünïcode ☃.txt: OK\nsub/not;first: OK\nempty: OK\n")
        << list << "\n"
        << read_file(tree.path(list));
    EXPECT_EQ(run.errors, "") << list;
    EXPECT_EQ(run.status, 0) << list;
  }
  // Makes sure that sed did change the lines; otherwise binary.txt would be a copy of simple.txt
  // and the third round would prove nothing about the '*'.
  EXPECT_NE(read_file(tree.path("set/binary.txt")).find(" *plain.bin\n"), std::string::npos);
  // From another folder, the names are still relative to the list's.
  tree.file("set/plain.bin", "abd");
  RunResult changed = run_verlix({"--check", "set/tags.txt"}, tree.root());
  EXPECT_EQ(changed.output,
            "plain.bin: FAILED\nwith spaces.txt: OK\ngrüße/ünïcode ☃.txt: OK\nsub/not;first: OK\nempty: OK\n");
  EXPECT_EQ(changed.status, 1);
}

// Every status line drawn between the carriage returns, with the erasing that ends it.
std::vector<std::string> status_lines(const std::string& terminal) {
  // Picks out the text between each carriage return and the next erase sequence.
  // "\rabc\x1b[K\r\x1b[K" gives "abc" and an empty string, the latter being a plain clearing of
  // the line. A status without its erase sequence at the end is not returned.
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
  // Fifty equal pairs, for which --compare prints just its summary. The directory's long name
  // makes a path too wide for the 60 columns used below, so the status line has to be cut.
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
      {"--format", "sfv", tree.path("A")},
  };
  for (const std::vector<std::string>& arguments : runs) {
    RunResult plain = run_verlix(arguments, tree.root());
    std::vector<std::string> with_progress = arguments;
    with_progress.push_back("--progress");
    // Here standard error is not a terminal, so --progress must change nothing: the same output
    // and not a byte of status.
    RunResult piped = run_verlix(with_progress, tree.root());
    EXPECT_EQ(piped.output, plain.output) << arguments[0];
    EXPECT_EQ(piped.errors, "") << arguments[0];
    // Standard output goes to a file and the messages to a terminal 60 columns wide, so `errors`
    // holds all that was drawn and the file can be compared with the plain run.
    RunResult shown =
        run_verlix(with_progress, tree.root(), {.standard_output = tree.path("out"), .terminal_columns = 60});
    EXPECT_EQ(read_file(tree.path("out")), plain.output) << arguments[0];
    EXPECT_EQ(shown.status, plain.status) << arguments[0];
    std::vector<std::string> lines = status_lines(shown.errors);
    // At least one status and the final clearing. The loop below takes all but the last element,
    // which with an empty list would make size() - 1 wrap around.
    ASSERT_GE(lines.size(), 2u) << arguments[0];
    // A listing counts its 50 files ahead: while that runs, or once it is done.
    const bool counts = arguments[0] != "--compare" && arguments[0] != "--check";
    for (const std::string& status : std::span(lines).first(lines.size() - 1)) {
      const bool so_far = status.find(" files, ") != std::string::npos && status.find("/s  ") != std::string::npos;
      const bool of_total = status.find(" of 50 files · ") != std::string::npos;
      EXPECT_TRUE(so_far || (counts && of_total)) << status;
      EXPECT_TRUE(counts || status.find(" of ") == std::string::npos) << status;
      // Display columns: the middle dot is two bytes and one column.
      EXPECT_LE(status.size() - static_cast<size_t>(std::count(status.begin(), status.end(), '\xb7')), 59u) << status;
    }
    // Cleared at the end.
    EXPECT_TRUE(shown.errors.ends_with("\r\x1b[K")) << arguments[0];
    EXPECT_EQ(lines.back(), "");
  }
}

// A message on standard error, where the status line is drawn, first clears
// it: every message begins after "\r\x1b[K" or on a line of its own.
TEST(Progress, ClearsTheLineBeforeEachMessage) {
  ScratchTree tree;
  tree.file("set/f0", "x");
  tree.file("set/f1", "x");
  tree.directory("set/adir");
  // adir is a directory, so its line causes a message in the middle of the check, with a file
  // before and after it that may have a status on show.
  write_file(tree.path("set/list.sfv"), "f0 8CDC1683\nadir 00000000\nf1 8CDC1683\n");
  RunResult shown = run_verlix({"--check", tree.path("set/list.sfv"), "--progress"}, tree.root(),
                               {.standard_output = tree.path("out"), .terminal_columns = 60});
  // The verdicts go to the file and stay in list order; the reason why adir can't be read goes to
  // the terminal alone.
  EXPECT_EQ(read_file(tree.path("out")), "f0: OK\nadir: UNREADABLE\nf1: OK\n");
  EXPECT_EQ(shown.status, 1);
  const std::string& terminal = shown.errors;
  ASSERT_NE(terminal.find("verlix: adir: not a regular file"), std::string::npos) << terminal;
  // Goes through every "verlix: " on the terminal, the closing summary included, and looks at what
  // comes just before it. Text left from a status line in front of a message would match none of
  // the three endings; ++at steps past the match just examined.
  for (size_t at = 0; (at = terminal.find("verlix: ", at)) != std::string::npos; ++at) {
    const std::string before = terminal.substr(0, at);
    EXPECT_TRUE(before.empty() || before.ends_with("\r\x1b[K") || before.ends_with("\n")) << terminal;
  }
}

}  // namespace
