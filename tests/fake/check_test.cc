// The check mode on the fake platform: listings the product itself wrote, in
// every combination of option letters, checked against the unchanged tree and
// a changed one; --root; lowercased paths; SFV lists; malformed lines.
#include <gtest/gtest.h>

#include "fake_walk.h"
#include "report_text.h"
#include "modes/check.h"
#include "format/output.h"
#include "format/progress_line.h"

namespace {

struct Checked {
  std::string output;
  std::string errors;
  CheckTally tally;
};

class Check : public FakeWalkTest {
 protected:
  void SetUp() override {
    FakeWalkTest::SetUp();
    make_tree();
  }
  void make_tree() {
    fs.add_file("/w/Top/a.txt", "alpha");
    fs.add_file("/w/Top/Sub/B.TXT", "bravo");
    fs.add_file("/w/Top/Sub/c.c", "charlie");
    fs.add_file("/w/Top/empty", "");
    fs.add_file("/w/Top/text.txt", "one\ntwo\n");
  }

  Checked check(const std::string& text, const std::string& root = "", ChecksumMode mode = ChecksumMode::binary,
                bool quiet = false, const std::string& folder = "/w/", const std::vector<std::string>& excluded = {}) {
    fs.output.clear();
    fs.errors.clear();
    OutputStream out(false);
    ProgressLine progress(false);
    CheckRequest request{text, "list", folder, root, mode, quiet, PathStyle::posix,
                         Exclusions(excluded, PathStyle::posix)};
    Checked checked;
    {
      ListCheck check(request, out, progress);
      OrderedChecksums checksums(threads_);
      checked.tally = check.run(checksums);
    }
    out.flush();
    checked.output = fs.output;
    checked.errors = fs.errors;
    expect_files_read_as_the_count_says();
    return checked;
  }
};

const OptionFlags LETTER_SETS[] = {0,
                                   OPT_ASCII,
                                   OPT_LOWERCASE,
                                   OPT_SORT,
                                   OPT_NO_RECURSE,
                                   OPT_ASCII | OPT_LOWERCASE,
                                   OPT_ASCII | OPT_SORT,
                                   OPT_LOWERCASE | OPT_SORT,
                                   OPT_SORT | OPT_NO_RECURSE,
                                   OPT_ASCII | OPT_LOWERCASE | OPT_SORT | OPT_NO_RECURSE,
                                   OPT_DIR_PATTERN,
                                   OPT_DIR_PATTERN | OPT_SORT | OPT_LOWERCASE};

ChecksumMode mode_of(OptionFlags options) { return (options & OPT_ASCII) ? ChecksumMode::text : ChecksumMode::binary; }

TEST_P(Check, EveryListingTheProductWritesChecksOkOnTheSameTree) {
  for (OptionFlags options : LETTER_SETS) {
    const std::string pattern = (options & OPT_DIR_PATTERN) ? "S*" : "*.*";
    const std::string listing = walk("/w/Top/", pattern, options);
    Checked checked = check(listing, "", mode_of(options));
    const uint64_t files = (options & OPT_NO_RECURSE) ? 3 : (options & OPT_DIR_PATTERN) ? 2 : 5;
    // The empty file's message names its full path only in sorted listings.
    const uint64_t checkable = files - ((options & OPT_SORT) || (options & OPT_DIR_PATTERN) ? 0 : 1);
    EXPECT_EQ(checked.tally.ok, checkable) << int(options) << "\n" << listing << checked.output << checked.errors;
    EXPECT_TRUE(checked.tally.all_ok()) << int(options);
    EXPECT_EQ(checked.tally.malformed, 0u) << int(options);
  }
  EXPECT_FALSE(fs.reading_threads.empty());
}

TEST_P(Check, ReportsEachKindOfProblemOnAChangedTree) {
  for (OptionFlags options : {OptionFlags(0), OPT_SORT, OPT_LOWERCASE, OptionFlags(OPT_SORT | OPT_ASCII)}) {
    reset();
    make_tree();
    const std::string listing = walk("/w/Top/", "*.*", options);
    fs.rewrite("/w/Top/a.txt", "alphA");       // same size, other bytes
    fs.rewrite("/w/Top/Sub/c.c", "charlie!");  // other size
    fs.remove("/w/Top/text.txt");
    fs.rewrite("/w/Top/empty", "now full");
    // Reads are counted over every opening: the next one fails.
    fs.read_fails_at["/w/Top/Sub/B.TXT"] = fs.reads["/w/Top/Sub/B.TXT"] + 1;
    Checked checked = check(listing, "", mode_of(options));
    const std::string top = (options & (OPT_SORT | OPT_LOWERCASE)) ? "/w/top/" : "/w/Top/";
    const std::string sub = (options & (OPT_SORT | OPT_LOWERCASE)) ? top + "sub/" : top + "Sub/";
    const std::string b_txt = (options & (OPT_SORT | OPT_LOWERCASE)) ? sub + "b.txt" : sub + "B.TXT";
    std::string expected;
    if (options & OPT_SORT) {
      expected = top + "a.txt: FAILED\n" + top + "empty: FAILED\n" + b_txt + ": UNREADABLE\n" + sub +
                 "c.c: FAILED\n" + top + "text.txt: MISSING\n";
    } else {
      expected = top + "a.txt: FAILED\n" + b_txt + ": UNREADABLE\n" + sub + "c.c: FAILED\n" + top +
                 "text.txt: MISSING\n";
    }
    EXPECT_EQ(checked.output, expected) << int(options);
    EXPECT_NE(checked.errors.find(b_txt + ": Input/output error\n"), std::string::npos) << checked.errors;
    EXPECT_NE(checked.errors.find("verlix: 0 of"), std::string::npos) << checked.errors;
  }
}

TEST_P(Check, RootReplacesTheCommonTopDirectory) {
  const std::string listing = walk("/w/Top/", "*.*", 0);
  for (const char* path : {"/copy/Top/a.txt", "/copy/Top/Sub/B.TXT", "/copy/Top/Sub/c.c", "/copy/Top/text.txt"})
    fs.add_file(path, fs.find(std::string(path).replace(0, 5, "/w"))->contents);
  fs.rewrite("/copy/Top/Sub/c.c", "changed");
  Checked checked = check(listing, "/copy/Top/", ChecksumMode::binary, true);
  EXPECT_EQ(checked.output, "/copy/Top/Sub/c.c: FAILED\n");
  EXPECT_EQ(checked.tally.ok, 3u);
  // Lowercased, the root is taken as given and the rest matched ignoring case.
  const std::string sorted = walk("/w/Top/", "*.*", OPT_SORT);
  checked = check(sorted, "/copy/Top/", ChecksumMode::binary, true);
  EXPECT_EQ(checked.output, "/copy/Top/empty: MISSING\n/copy/Top/sub/c.c: FAILED\n");
}

TEST_P(Check, NamesThatMatchIgnoringCaseTwiceAreAmbiguous) {
  fs.add_file("/w/Top/Sub/b.txt", "other");
  const std::string listing = walk("/w/Top/", "*.*", OPT_SORT);
  Checked checked = check(listing, "", ChecksumMode::binary, true);
  EXPECT_EQ(checked.output, "/w/top/sub/b.txt: AMBIGUOUS\n/w/top/sub/b.txt: AMBIGUOUS\n");
  EXPECT_EQ(checked.tally.ambiguous, 2u);
  EXPECT_TRUE(checked.tally.all_ok());
}

TEST_P(Check, ReportsMalformedLinesByNumberAndCountsLinesItCanNotCheck) {
  const std::string listing = std::string(" CRC 32     File Size   Filename\n") +
                              "-------------------------------------------------\n" +
                              line(crc_hex("alpha"), 5, "/w/Top/a.txt") + "garbage here\n" +
                              "Skipping file empty - size is zero bytes in length\n" +
                              "Error encountered reading the file x\n" + "00000000            5   /w/Top/a.txt\r\n" +
                              "ffffffff 5   /w/Top/a.txt\n";
  Checked checked = check(listing);
  EXPECT_EQ(checked.output, "/w/Top/a.txt: OK\n/w/Top/a.txt: FAILED\n");
  EXPECT_EQ(checked.errors,
            "verlix: list:4: malformed line skipped\n"
            "verlix: list:8: malformed line skipped\n"
            "verlix: 1 of 2 files OK, 1 FAILED, 0 MISSING, 0 UNREADABLE; 2 lines not checked (0 AMBIGUOUS), 2 "
            "malformed, 0 excluded\n");
  EXPECT_EQ(checked.tally.not_checkable, 2u);
}

// An exclusion leaves out the lines a walk with it would not have listed:
// matched against the paths below the listing's top directory, or the names
// of an SFV file; they are counted, not checked, and change no verdict.
TEST_P(Check, ExclusionsLeaveLinesOutAndAreCounted) {
  const struct {
    OptionFlags options;
    std::vector<std::string> excluded;
    std::string output;
    uint64_t count;
  } cases[] = {
      {0, {"*.c"}, "/w/Top/a.txt: OK\n/w/Top/Sub/B.TXT: OK\n/w/Top/text.txt: OK\n", 1},
      {0, {"sub"}, "/w/Top/a.txt: OK\n/w/Top/text.txt: OK\n", 2},
      {OPT_SORT, {"Sub/*.txt", "text.*"}, "/w/top/a.txt: OK\n/w/top/empty: OK\n/w/top/sub/c.c: FAILED\n", 2},
      {0, {"Top"}, "/w/Top/a.txt: OK\n/w/Top/Sub/B.TXT: OK\n/w/Top/Sub/c.c: FAILED\n/w/Top/text.txt: OK\n", 0},
  };
  for (const auto& c : cases) {
    const std::string listing = walk("/w/Top/", "*.*", c.options);
    fs.rewrite("/w/Top/Sub/c.c", "changed");
    Checked checked = check(listing, "", ChecksumMode::binary, false, "/w/", c.excluded);
    fs.rewrite("/w/Top/Sub/c.c", "charlie");
    EXPECT_EQ(checked.output, c.output) << c.excluded[0];
    EXPECT_EQ(checked.tally.excluded, c.count) << c.excluded[0];
  }
  const std::string sfv = "Top/a.txt " + crc_hex("alpha") + "\nTop/Sub/c.c 00000000\n";
  EXPECT_EQ(check(sfv, "", ChecksumMode::binary, false, "/w/", {"Sub"}).output, "Top/a.txt: OK\n");
}

TEST_P(Check, ChecksSfvNamesAgainstTheListsFolderOrTheRoot) {
  const std::string sfv = "; a comment\n\nTop/a.txt " + crc_hex("alpha") + "\nTop/empty 00000000\n" +
                          "Top/Sub/c.c 00000000\n/w/Top/Sub/B.TXT " + crc_hex("bravo") + "\nTop/gone 12345678\n";
  Checked checked = check(sfv);
  EXPECT_EQ(checked.output,
            "Top/a.txt: OK\nTop/empty: OK\nTop/Sub/c.c: FAILED\n/w/Top/Sub/B.TXT: OK\nTop/gone: MISSING\n");
  // Lowercase hex reads as well; SFV names keep their case, so no case-blind match.
  checked = check("a.txt " + lowercased(crc_hex("alpha")) + "\nsub/b.txt 00000000\n", "/w/Top/");
  EXPECT_EQ(checked.output, "a.txt: OK\nsub/b.txt: MISSING\n");
}

TEST_P(Check, TextModeChecksTheTextView) {
  const std::string sfv = "Top/text.txt " + crc_hex("one\r\ntwo\r\n") + "\n";
  EXPECT_EQ(check(sfv, "", ChecksumMode::text).output, "Top/text.txt: OK\n");
  EXPECT_EQ(check(sfv, "", ChecksumMode::binary).output, "Top/text.txt: FAILED\n");
}

INSTANTIATE_FOR_THREAD_COUNTS(Check);

}  // namespace
