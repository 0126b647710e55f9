// Runs the built verlix on trees made in a temporary folder and compares its
// whole output and exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// What a run without a path prints in place of the listing: the tests compare it as the whole
// output, so it isn't preceded by HEADER. Every space and line end counts.
const char* const USAGE =
    "Syntax: VERLIX -<options> <filename/directory>\n\n"
    "Options: a - Read files using ASCII mode instead of binary mode\n"
    "         d - Wildcard path specified is for directories, not files\n"
    "             Ex: -d D:\\PC* will CRC all directory names matching PC*\n"
    "         l - Print the output in lowercase\n"
    "         r - Don't recurse through sub directories\n"
    "         s - Sort all filenames\n"
    "             Note: Output will be printed in lowercase\n"
    "\nNote: The option '-r' will override '-d'"
    "\n      The option '-a' is designed for converting Unix LF characters\n";

// Options without a path give the usage text and status 1. The letters of "-zz" draw no "Invalid
// option" line here, since the usage text has to be the whole output.
TEST(CommandLine, ShowsUsageForNoArgumentOrALoneOption) {
  ScratchTree tree;
  // The first element spells out its type because the braced elements after it have none of their
  // own, and the loop's list type is deduced from it alone.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-a"}, {"-"}, {"-zz"}}) {
    RunResult run = run_verlix(arguments, tree.root());
    EXPECT_EQ(run.output, USAGE);
    EXPECT_EQ(run.status, 1);
  }
}

// Arguments are handled from left to right, so the header and the listings of earlier paths stand
// before the message that ends the run. Status 2 is for a double backslash, 3 for a path that
// begins with a dot, 4 for options with no path after them. A path that merely finds nothing keeps
// status 0.
TEST(CommandLine, EndsAtABadPathArgument) {
  ScratchTree tree;
  tree.file("abc", "abc");
  // In {"-s", "-l"} the first argument is the option group, so "-l" is taken as its path and
  // looked for as a file name. "x\\\\" is x and two backslashes, which is refused, while "x\\" is
  // x and one, an ordinary name here. "sub/../abc" gets past the check for relative paths because
  // tree.path() makes it begin with a slash; it then fails because "sub" doesn't exist.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    int status;
  } cases[] = {
      {{"abc", "-a"}, line("352441c2", 3, tree.path("abc")) + "Filepath argument missing.\n", 4},
      {{"-s", "-l"}, "No files matching filespec '-l' in directory " + tree.root() + "/\n", 0},
      {{"x\\\\"}, "An invalid backslash character was detected in the filepath.\n", 2},
      {{"-l", "x\\\\"}, "An invalid backslash character was detected in the filepath.\n", 2},
      {{"x\\"}, "No files matching filespec 'x\\' in directory " + tree.root() + "/\n", 0},
      {{"\\"}, "No files matching filespec '\\' in directory " + tree.root() + "/\n", 0},
      {{"."}, "Relative paths are not supported.\n", 3},
      {{"../x"}, "Relative paths are not supported.\n", 3},
      {{".profile"}, "Relative paths are not supported.\n", 3},
      {{"abc", "./abc"}, line("352441c2", 3, tree.path("abc")) + "Relative paths are not supported.\n", 3},
      {{tree.path("sub/../abc")}, "Unable to locate the directory: " + tree.path("sub/../") + "\n", 0},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments[0];
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
  }
}

// Long options set the whole run from anywhere on the line; a bad one ends
// it before the listing, with the reason on standard error.
TEST(CommandLine, ReadsLongOptionsAnywhereAndRefusesBadOnes) {
  // With VERLIX_TEST_THREADS set, run_verlix puts a --threads of its own before these arguments,
  // so the valid cases then carry the option twice and must still give the same output.
  ScratchTree tree;
  tree.file("abc", "abc");
  const std::string listed = HEADER + line("352441c2", 3, tree.path("abc"));
  // Each output here includes its own header, because a refused long option leaves standard output
  // empty, without even HEADER. "--threads 1" alone leaves no path once the option is taken out,
  // hence the usage text and status 1. "--" is refused like an unknown name and doesn't mark the
  // end of the options.
  const struct {
    std::vector<std::string> arguments;
    std::string output, errors;
    int status;
  } cases[] = {
      {{"--threads", "3", "abc"}, listed, "", 0},
      {{"-r", "abc", "--threads=2"}, listed, "", 0},
      {{"--threads", "1"}, USAGE, "", 1},
      {{"--threads", "0", "abc"}, "", "verlix: --threads takes a whole number from 1 to 256\n", 7},
      {{"abc", "--threads", "many"}, "", "verlix: --threads takes a whole number from 1 to 256\n", 7},
      {{"abc", "--threads"}, "", "verlix: --threads takes a whole number from 1 to 256\n", 7},
      {{"--frobnicate", "abc"}, "", "verlix: unknown option '--frobnicate'\n", 7},
      {{"--", "abc"}, "", "verlix: unknown option '--'\n", 7},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
    EXPECT_EQ(run.errors, c.errors) << c.arguments[0];
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
  }
}

// Option letters are case-sensitive: 'A' is reported as invalid although 'a' is an option, and the
// valid 'l' in the same group still takes effect.
TEST(CommandLine, ReportsInvalidLettersAndReplacesOptionsPerGroup) {
  ScratchTree tree;
  tree.file("Up/ABC", "abc");
  // Four listings of one file: "-xAl" lowercases the first, "-" clears the options for the second,
  // "-l" sets lowercase again for the third, and the last path, with no group before it, keeps
  // that. This gives lower, upper, lower, lower.
  RunResult run = run_verlix({"-xAl", "Up/", "-", "Up/", "-l", "Up/", "Up/"}, tree.root());
  std::string upper = line("352441c2", 3, tree.path("Up/ABC"));
  std::string lower = line("352441c2", 3, lowercased(tree.path("Up/ABC")));
  EXPECT_EQ(run.output, std::string(HEADER) + "Invalid option 'x' ignored\nInvalid option 'A' ignored\n" + lower +
                            upper + lower + lower);
  EXPECT_EQ(run.status, 0);
}

// The expected text is put together in readdir order, which differs between file systems, with the
// text of each subdirectory placed where its name turns up. The names that begin with a dot get no
// text, because in_readdir_order passes over them; the comparison of whole outputs then fails if
// verlix lists one.
TEST(Walk, ListsATreeDepthFirstInReaddirOrder) {
  ScratchTree tree;
  tree.file("top/a", "a");
  tree.file("top/hello", "hello");
  tree.file("top/sub/one", "one");
  tree.file("top/sub/deeper/two", "two");
  tree.file("top/.hidden", "x");
  tree.file("top/.cache/three", "three");
  tree.file("top/empty", "");
  // These four bytes have the CRC-32 00000000 and the four in "ones" have ffffffff. Both must be
  // printed as ordinary checksums, with leading zeros kept, and not be mistaken for an empty file
  // or a failed read.
  tree.file("top/zero", "\x9d\x0a\xd9\x6d");
  tree.file("top/ones", "\xff\xff\xff\xff");
  // An empty directory adds nothing to the listing when no pattern was given. It still needs an
  // empty text below, since in_readdir_order throws for a name without one.
  tree.directory("top/nothing");

  std::string top = tree.path("top/");
  std::string sub = top + "sub/";
  std::string listing =
      in_readdir_order(top, {{"a", line("e8b7be43", 1, top + "a")},
                             {"hello", line("3610a686", 5, top + "hello")},
                             {"empty", "Skipping file empty - size is zero bytes in length\n"},
                             {"zero", line("00000000", 4, top + "zero")},
                             {"ones", line("ffffffff", 4, top + "ones")},
                             {"nothing", ""},
                             {"sub", in_readdir_order(sub, {{"one", line("7a6c86f1", 3, sub + "one")},
                                                            {"deeper", line("11ca8a66", 3, sub + "deeper/two")}})}});
  RunResult run = run_verlix({"top/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + listing);
  EXPECT_EQ(run.status, 0);

  // The same tree named absolutely, from elsewhere.
  EXPECT_EQ(run_verlix({top}, "/").output, HEADER + listing);
}

// The tree crosses matching and non-matching names on both levels. For "*.c", "lib.c" is entered
// and gives z.c but not "two", while "other" isn't entered although its q.c would match. "PC*"
// finds pcfile and pcdir as well as PCX, so patterns ignore case.
TEST(Walk, AppliesThePatternToDirectoriesAndFiles) {
  ScratchTree tree;
  tree.file("w/x.c", "x");
  tree.file("w/y.h", "one");
  tree.file("w/lib.c/two", "two");
  tree.file("w/lib.c/z.c", "abc");
  tree.file("w/other/q.c", "hello");
  tree.file("w/PCX/readme.txt", "one");
  tree.file("w/Src/deep/three", "three");
  tree.file("w/pcfile", "a");
  tree.file("w/pcdir/one", "one");
  const std::string w = tree.path("w/");

  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      // Only directories whose names match are entered, and only matching files listed in them.
      {{"w/*.c"},
       in_readdir_order(w, {{"x.c", line("8cdc1683", 1, w + "x.c")},
                            {"y.h", ""},
                            {"lib.c", line("352441c2", 3, w + "lib.c/z.c")},
                            {"other", ""},
                            {"PCX", ""},
                            {"Src", ""},
                            {"pcfile", ""},
                            {"pcdir", ""}})},
      // A pattern naming a directory, in another case, lists all of it.
      {{"w/src"}, line("46c5d8f5", 5, w + "Src/deep/three")},
      {{"-r", "w/src"}, ""},
      // A directory that matches but holds nothing matching.
      {{"w/PC*"},
       in_readdir_order(w, {{"x.c", ""},
                            {"y.h", ""},
                            {"lib.c", ""},
                            {"other", ""},
                            {"PCX", "No files matching filespec 'PC*' in directory " + w + "PCX/\n"},
                            {"Src", ""},
                            {"pcfile", line("e8b7be43", 1, w + "pcfile")},
                            {"pcdir", "No files matching filespec 'PC*' in directory " + w + "pcdir/\n"}})},
      // With d, matching directories are listed in full, matching files too.
      {{"-d", "w/PC*"},
       in_readdir_order(w, {{"x.c", ""},
                            {"y.h", ""},
                            {"lib.c", ""},
                            {"other", ""},
                            {"PCX", line("7a6c86f1", 3, w + "PCX/readme.txt")},
                            {"Src", ""},
                            {"pcfile", line("e8b7be43", 1, w + "pcfile")},
                            {"pcdir", line("7a6c86f1", 3, w + "pcdir/one")}})},
      // r overrides d.
      {{"-rd", "w/PC*"}, line("e8b7be43", 1, w + "pcfile")},
      {{"-r", "w/"},
       in_readdir_order(w, {{"x.c", line("8cdc1683", 1, w + "x.c")},
                            {"y.h", line("7a6c86f1", 3, w + "y.h")},
                            {"lib.c", ""},
                            {"other", ""},
                            {"PCX", ""},
                            {"Src", ""},
                            {"pcfile", line("e8b7be43", 1, w + "pcfile")},
                            {"pcdir", ""}})},
      // A pattern that begins with a dot lists everything; a plain name finds its file in any case.
      {{"-r", "w/.c"}, run_verlix({"-r", "w/"}, tree.root()).output.substr(std::string(HEADER).size())},
      {{"w/X.C"}, line("8cdc1683", 1, w + "x.c")},
      {{"w/nomatch*"}, "No files matching filespec 'nomatch*' in directory " + w + "\n"},
      {{"missing/x"}, "Unable to locate the directory: " + tree.path("missing/") + "\n"},
      {{"w/x.c/"}, "Unable to locate the directory: " + w + "x.c/\n"},
  };
  // The path is the last argument in each case, so back() names the pattern that failed even when
  // options come before it.
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments.back();
    EXPECT_EQ(run.status, 0) << c.arguments.back();
  }
}

// The directory name holds an upper-case and a lower-case accented letter in UTF-8. Lowercasing
// touches A to Z alone, so the T between them changes in the printed path and the bytes of both
// accented letters stay as they are.
TEST(Walk, LowercasesOnlyWhatItPrints) {
  ScratchTree tree;
  tree.file("Mixed/\xC3\x89T\xC3\xA9/Name.TXT", "abc");
  tree.file("Mixed/\xC3\x89T\xC3\xA9/EMPTY", "");
  const std::string dir = tree.path("Mixed/\xC3\x89T\xC3\xA9/");
  RunResult run = run_verlix({"-l", "Mixed/"}, tree.root());
  // The texts are keyed by the real names, which readdir delivers, while the printed path is
  // lowercase. The line for the empty file keeps "EMPTY" in its own case even with -l.
  EXPECT_EQ(run.output,
            HEADER + in_readdir_order(dir, {{"Name.TXT", line("352441c2", 3, lowercased(dir) + "name.txt")},
                                            {"EMPTY", "Skipping file EMPTY - size is zero bytes in length\n"}}));

  // Directory messages name the directories as the file system holds them.
  tree.file("Mixed/PCX/readme", "one");
  // PCX was added after the first run, whose expected text covers a single directory. It matches
  // "PC*" but its "readme" doesn't, which brings out the message with the directory's real case.
  EXPECT_EQ(run_verlix({"-l", "Mixed/PC*"}, tree.root()).output,
            HEADER + std::string("No files matching filespec 'PC*' in directory ") + tree.path("Mixed/PCX/") + "\n");
}

// A link to a file is read and listed under the link's own path, with the size of its target, 11
// bytes for "link target". Links to directories are passed over without a message, so the one to
// an ancestor can't send the walk round in circles. Links that lead nowhere give a read error, and
// the walk goes on.
TEST(Walk, HandlesLinksAndSpecialFiles) {
  ScratchTree tree;
  tree.file("target/file", "link target");
  tree.file("t/real", "abc");
  tree.symlink(tree.path("target/file"), "t/to-file");
  tree.symlink(tree.path("target"), "t/to-dir");
  tree.symlink(tree.path("missing"), "t/broken");
  tree.symlink("loop-b", "t/loop-a");
  tree.symlink("loop-a", "t/loop-b");
  tree.symlink(tree.root(), "t/to-ancestor");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here; a run
  // that hung would end by the alarm with status 142. The assertion matters because
  // in_readdir_order ignores texts for names that aren't there, so a failed mkfifo would leave the
  // case untested.
  ASSERT_EQ(mkfifo(tree.path("t/fifo").c_str(), 0644), 0);
  const std::string t = tree.path("t/");

  RunResult run = run_verlix({"t/"}, tree.root());
  EXPECT_EQ(run.output,
            HEADER + in_readdir_order(t, {{"real", line("352441c2", 3, t + "real")},
                                          {"to-file", line("3d8bcbb1", 11, t + "to-file")},
                                          {"to-dir", ""},
                                          {"to-ancestor", ""},
                                          {"broken", "Error encountered reading the file broken\n"},
                                          {"loop-a", "Error encountered reading the file loop-a\n"},
                                          {"loop-b", "Error encountered reading the file loop-b\n"},
                                          {"fifo", "Skipping file fifo - size is zero bytes in length\n"}}));
  EXPECT_EQ(run.status, 0);
}

// A link that the path argument names is entered like the directory it leads
// to; one that a pattern with wildcards matches is not.
TEST(Walk, ListsTheDirectoryALinkNamedAsTheArgumentLeadsTo) {
  ScratchTree tree;
  tree.file("target/file", "link target");
  tree.file("target/inner/more", "abc");
  tree.symlink(tree.path("target/inner"), "target/link-inside");
  tree.symlink(tree.path("target"), "to-dir");
  const std::string to_dir = tree.path("to-dir/");
  // The order is read from "target/", the same directory that the link leads to, but the printed
  // paths go through "to-dir/", as the argument named it. "link-inside" is met during the walk and
  // not named as the argument, so it isn't entered.
  const std::string listing =
      in_readdir_order(tree.path("target/"), {{"file", line("3d8bcbb1", 11, to_dir + "file")},
                                              {"inner", line("352441c2", 3, to_dir + "inner/more")},
                                              {"link-inside", ""}});
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"to-dir"}, listing},
      {{"TO-DIR"}, listing},
      {{"-r", "to-dir"}, ""},
      {{"-s", "to-dir"},
       lowercased(line("3d8bcbb1", 11, to_dir + "file") + line("352441c2", 3, to_dir + "inner/more"))},
      {{"to-d*"}, ""},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + c.output) << c.arguments.back();
    EXPECT_EQ(run.status, 0);
  }
}

// A name can't forge a line or reach the terminal as a control sequence.
TEST(Walk, EscapesNamesThatHoldControlBytes) {
  ScratchTree tree;
  // After the line feed this name looks like a report line of its own. The second name ends in a
  // backslash and belongs to an empty file, to cover the "Skipping" message too; the third holds
  // an escape sequence that sets a terminal's title.
  tree.file("e/x\nffffffff 1234 y", "abc");
  tree.file("e/x\nffffffff 1234 y\\", "");
  tree.file("e/\x1b]0;title\x07\r\t", "abc");
  const std::string e = tree.path("e/");
  // Written out in full and not built with line(), so the escaped form is fixed here byte by byte.
  // A backslash opens the line, a line feed becomes \n in two characters, and the name's own
  // backslash is doubled.
  const std::map<std::string, std::string> lines = {
      {"x\nffffffff 1234 y", "\\352441c2            3   " + e + "x\\nffffffff 1234 y\n"},
      {"x\nffffffff 1234 y\\", "\\Skipping file x\\nffffffff 1234 y\\\\ - size is zero bytes in length\n"},
      {"\x1b]0;title\x07\r\t", "\\352441c2            3   " + e + "\\x1b]0;title\\x07\\r\\t\n"}};
  RunResult run = run_verlix({"e/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + in_readdir_order(e, lines));
  EXPECT_EQ(run.status, 0);
}

TEST(Walk, GoesOnPastWhatItMayNotRead) {
  ScratchTree tree;
  // mkdtemp makes the root with mode 0700, which would keep user 65534 out of the whole tree.
  chmod(tree.root().c_str(), 0755);
  tree.file("p/secret", "abc");
  // Empty, but looked at only once open, as every file of a POSIX listing is.
  tree.file("p/shut", "");
  tree.file("p/closed/inside", "abc");
  tree.file("p/open/one", "one");
  // May be listed but not searched: no entry in it can be looked at.
  tree.file("p/listed/file", "abc");
  tree.file("p/listed/empty", "");
  tree.directory("p/listed/sub");
  tree.symlink("file", "p/listed/link");
  // The modes are changed last, because without root's rights no file could be made inside
  // "closed" or "listed" afterwards.
  chmod(tree.path("p/secret").c_str(), 0);
  chmod(tree.path("p/shut").c_str(), 0);
  chmod(tree.path("p/closed").c_str(), 0);
  // Read permission without search permission lets readdir deliver the names, while opening or
  // examining any of them fails. It also lets this test read the order of "listed" for its
  // expected text.
  chmod(tree.path("p/listed").c_str(), 0444);
  const std::string p = tree.path("p/");
  const std::string listed =
      in_readdir_order(p + "listed/", {{"file", "Error encountered reading the file file\n"},
                                       {"empty", "Error encountered reading the file empty\n"},
                                       {"link", "Error encountered reading the file link\n"},
                                       {"sub", "Unable to locate the directory: " + p + "listed/sub/\n"}});
  // Root passes over permission bits, so under root the run has to give up its rights for the
  // modes to count. Without root as_nobody changes nothing, and the modes bind the owner in the
  // same way.
  RunResult run = run_verlix({"p/"}, tree.root(), {.as_nobody = true});
  EXPECT_EQ(run.output, HEADER + in_readdir_order(p, {{"secret", "Error encountered reading the file secret\n"},
                                                      {"shut", "Error encountered reading the file shut\n"},
                                                      {"closed", "Unable to locate the directory: " + p + "closed/\n"},
                                                      {"listed", listed},
                                                      {"open", line("7a6c86f1", 3, p + "open/one")}}));
  EXPECT_EQ(run.status, 0);
}

TEST(Walk, ListsAFileOfMoreThan4GiBWithItsTrueSize) {
  ScratchTree tree;
  tree.file("big/sparse", "");
  // Growing the file with truncate leaves a hole that reads as zeros, so it takes next to no disk
  // space. The size is 4294967296 + 10; cut to 32 bits it would be printed as 10. The ull suffix
  // is needed because 4 << 30 doesn't fit in an int.
  ASSERT_EQ(truncate(tree.path("big/sparse").c_str(), (4ull << 30) + 10), 0);
  RunResult run = run_verlix({"big/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + line("6b87b1ec", 4294967306ull, tree.path("big/sparse")));
}

TEST(Output, ReportsAFailedWrite) {
  ScratchTree tree;
  tree.file("abc", "abc");
  // Every write to /dev/full fails with ENOSPC, which gives the reason at the end of the expected
  // message.
  RunResult run = run_verlix({"abc"}, tree.root(), {.standard_output = "/dev/full"});
  EXPECT_EQ(run.errors, "verlix: error writing to standard output: No space left on device\n");
  EXPECT_EQ(run.status, 5);
}

TEST(Exit, GoesOnWhenTheCurrentDirectoryCannotBeRead) {
  ScratchTree tree;
  tree.file("abc", "abc");
  tree.directory("gone");
  // The child removes the folder after changing into it, so verlix starts in a directory that has
  // no name any more and getcwd fails with ENOENT. The path is absolute, so it can be found
  // without the current directory.
  RunResult run = run_verlix({tree.path("abc")}, tree.path("gone"), {.remove_working_directory = true});
  EXPECT_EQ(run.output, std::string(HEADER) + "Unable to get the current working directory\n" +
                            line("352441c2", 3, tree.path("abc")));
  EXPECT_EQ(run.errors, "Error encounterd with _getcwd: : No such file or directory\n");
  EXPECT_EQ(run.status, 0);
  // Each group says so before its listing.
  tree.directory("gone");
  // The first run removed "gone", so it had to be made again, or the child would stop with status
  // 120 before starting verlix. The two paths form two groups, which print the message twice under
  // a single header.
  run = run_verlix({tree.path("abc"), "-r", tree.path("abc")}, tree.path("gone"), {.remove_working_directory = true});
  const std::string group = "Unable to get the current working directory\n" + line("352441c2", 3, tree.path("abc"));
  EXPECT_EQ(run.output, std::string(HEADER) + group + group);
  EXPECT_EQ(run.errors,
            "Error encounterd with _getcwd: : No such file or directory\n"
            "Error encounterd with _getcwd: : No such file or directory\n");
  EXPECT_EQ(run.status, 0);
}

TEST(Exit, IsMinusOneWhenTheStartingDirectoryCannotBeEnteredAgain) {
  // Only root can start in a folder it may not search and then give up that right.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to start verlix in a folder that user 65534 can't enter";
  ScratchTree tree;
  chmod(tree.root().c_str(), 0755);
  tree.directory("start");
  // verlix starts in "start" but can't enter it again by name at the end.
  chmod(tree.path("start").c_str(), 0644);
  // run_verlix changes directory before it gives up root, so the child can start in a folder that
  // user 65534 may not enter.
  RunResult run = run_verlix({"/dev/null"}, tree.path("start"), {.as_nobody = true});
  chmod(tree.path("start").c_str(), 0755);
  EXPECT_EQ(run.output, std::string(HEADER) + "Skipping file null - size is zero bytes in length\n");
  // An exit status keeps the low eight bits, so -1 arrives as 255. The listing above it is
  // complete, since the failure comes at the end of the run.
  EXPECT_EQ(run.status, 255);
}

}  // namespace
