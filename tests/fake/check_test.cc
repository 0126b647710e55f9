// The check mode on the fake platform: listings the product itself wrote, in
// every combination of option letters, checked against the unchanged tree and
// a changed one; --root; lowercased paths; SFV lists; malformed lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake_walk.h"
#include "format/output.h"
#include "modes/check.h"
#include "report_text.h"
#include "support/line_stream.h"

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
    return check(text, CheckRequest{"list", folder, root, mode, quiet, PathStyle::posix, threads_,
                                    Exclusions(excluded, PathStyle::posix)});
  }
  /// Checks the list `text`, read as a regular file is (read ahead, then
  /// again from its start) or, with `from_pipe`, as a pipe (kept as far as
  /// read ahead), `read_size` bytes at most at a time.
  Checked check(const std::string& text, const CheckRequest& request, bool from_pipe = false,
                size_t read_size = SIZE_MAX) {
    fs.output.clear();
    fs.errors.clear();
    size_t position = 0;
    LineStream list(
        [&](char* buffer, size_t size, size_t& got) {
          got = std::min({size, read_size, text.size() - position});
          text.copy(buffer, got, position);
          position += got;
          return 0;
        },
        from_pipe ? LineStream::Rewind() : [&] {
          position = 0;
          return 0;
        });
    OutputStream out(false);
    Checked checked;
    checked.tally = check_list(request, list, out);
    out.flush();
    checked.output = fs.output;
    checked.errors = fs.errors;
    // Who read what is told for the fixture's thread count.
    if (request.threads == threads_) {
      expect_files_read_as_the_count_says();
    } else {
      fs.files_read_by.clear();
    }
    return checked;
  }
};

// The lines of `text` in byte order, to compare outputs whose order differs.
std::string lines_sorted(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line + "\n";
  return sorted;
}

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
    EXPECT_TRUE(checked.tally.matches()) << int(options);
    EXPECT_EQ(checked.tally.malformed, 0u) << int(options);
  }
  EXPECT_FALSE(fs.reading_threads.empty());
}

// verlix's JSON listing, in every combination of letters, checks OK on the
// same tree; on a changed one its verdicts are the plain listing's. It names
// every empty file by its full path, so each is checked; a shard's line is
// passed over.
TEST_P(Check, TheJsonListingChecksAsTheListingDoes) {
  for (OptionFlags options : LETTER_SETS) {
    const std::string pattern = (options & OPT_DIR_PATTERN) ? "S*" : "*.*";
    format = OutputFormat::jsonl;
    const std::string listing = walk("/w/Top/", pattern, options);
    format = OutputFormat::plain;
    Checked checked = check(listing, "", mode_of(options));
    const uint64_t files = (options & OPT_NO_RECURSE) ? 3 : (options & OPT_DIR_PATTERN) ? 2 : 5;
    EXPECT_EQ(checked.tally.ok, files) << int(options) << "\n" << listing << checked.output << checked.errors;
    EXPECT_TRUE(checked.tally.matches()) << int(options);
    EXPECT_EQ(checked.errors, "") << int(options);
  }
  for (OptionFlags options : {OptionFlags(0), OPT_SORT}) {
    const std::string plain = walk("/w/Top/", "*.*", options | OPT_LOWERCASE);
    format = OutputFormat::jsonl;
    const std::string json =
        "{\"shard\": \"0/1\", \"group\": 1, \"sorted\": false}\n" + walk("/w/Top/", "*.*", options | OPT_LOWERCASE);
    format = OutputFormat::plain;
    fs.rewrite("/w/Top/a.txt", "alphA");
    fs.rewrite("/w/Top/Sub/c.c", "charlie!");
    fs.remove("/w/Top/text.txt");
    fs.add_file("/w/Top/Sub/new", "new");
    CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
    request.new_files = NewFileSearch{};
    Checked from_json = check(json, request);
    EXPECT_EQ(from_json.output,
              "/w/top/a.txt: FAILED\n/w/top/sub/c.c: FAILED\n/w/Top/Sub/new: NEW\n"
              "/w/top/text.txt: MISSING\n")
        << int(options) << from_json.errors;
    if (options & OPT_SORT) {
      EXPECT_EQ(from_json.output, check(plain, request).output);
    }
    reset();
    make_tree();
  }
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
      expected = top + "a.txt: FAILED\n" + top + "empty: FAILED\n" + b_txt + ": UNREADABLE\n" + sub + "c.c: FAILED\n" +
                 top + "text.txt: MISSING\n";
    } else {
      expected =
          top + "a.txt: FAILED\n" + b_txt + ": UNREADABLE\n" + sub + "c.c: FAILED\n" + top + "text.txt: MISSING\n";
    }
    EXPECT_EQ(checked.output, expected) << int(options);
    EXPECT_NE(checked.errors.find(b_txt + ": Input/output error\n"), std::string::npos) << checked.errors;
    EXPECT_NE(checked.errors.find("verlix: 0 of"), std::string::npos) << checked.errors;
  }
}

// A JSON listing gives each file's size and modification time: other bytes
// under both are CORRUPT (written behind the stamp: bit rot, a bad copy, a
// restore that set the time back), other bytes with another stamp FAILED.
// A listing without times can only say FAILED. Both fail the check; the
// summary counts CORRUPT apart; --new and --ignore-missing work as before.
TEST_P(Check, AJsonListingTellsCorruptionFromChange) {
  const struct {
    const char* name;
    std::function<void()> change;
    std::string json_output;  ///< printed with --quiet
    std::string plain_output;
  } cases[] = {
      {"bytes changed behind the stamp", [this] { fs.write_through_mapping("/w/Top/a.txt", "alphA"); },
       "/w/Top/a.txt: CORRUPT\n", "/w/Top/a.txt: FAILED\n"},
      {"rewritten, the time set back",
       [this] {
         const int64_t listed = fs.nodes.at("/w/Top/a.txt").version;
         fs.rewrite("/w/Top/a.txt", "alphA");
         fs.nodes.at("/w/Top/a.txt").version = listed;
       },
       "/w/Top/a.txt: CORRUPT\n", "/w/Top/a.txt: FAILED\n"},
      {"rewritten at the same size", [this] { fs.rewrite("/w/Top/a.txt", "alphA"); }, "/w/Top/a.txt: FAILED\n",
       "/w/Top/a.txt: FAILED\n"},
      {"grown behind the stamp",
       [this] {
         fs.write_through_mapping("/w/Top/a.txt", "alphas");
         fs.nodes.at("/w/Top/a.txt").listed_size = 6;
       },
       "/w/Top/a.txt: FAILED\n", "/w/Top/a.txt: FAILED\n"},
      {"touched only", [this] { fs.rewrite("/w/Top/a.txt", "alpha"); }, "", ""},
  };
  for (const auto& c : cases) {
    reset();
    make_tree();
    format = OutputFormat::jsonl;
    const std::string json = walk("/w/Top/", "*.*", 0);
    format = OutputFormat::plain;
    const std::string plain = walk("/w/Top/", "*.*", 0);
    c.change();
    CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
    Checked checked = check(json, request);
    EXPECT_EQ(checked.output, c.json_output) << c.name;
    EXPECT_EQ(checked.tally.corrupt, c.json_output.find("CORRUPT") != std::string::npos ? 1u : 0u) << c.name;
    EXPECT_EQ(checked.tally.matches(), c.json_output.empty()) << c.name;
    EXPECT_EQ(check(plain, request).output, c.plain_output) << c.name;
  }
  // Counted apart in the summary, beside an audit's finds and a file passed over.
  fs.write_through_mapping("/w/Top/a.txt", "alphA");
  fs.remove("/w/Top/text.txt");
  fs.add_file("/w/Top/Sub/new", "new");
  format = OutputFormat::jsonl;
  const std::string json = walk("/w/Top/", "*.*", 0);
  format = OutputFormat::plain;
  fs.write_through_mapping("/w/Top/Sub/c.c", "charliE");
  fs.remove("/w/Top/Sub/B.TXT");
  fs.add_file("/w/Top/moved", "bravo");
  CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
  request.new_files = NewFileSearch{};
  request.ignore_missing = true;
  Checked checked = check(json, request);
  EXPECT_EQ(checked.output, "/w/Top/Sub/c.c: CORRUPT\n/w/Top/moved: MOVED from /w/Top/Sub/B.TXT\n");
  EXPECT_EQ(checked.errors,
            "verlix: --new walks /w/Top/, the deepest directory that holds every path of list; no file outside it is "
            "called new\n"
            "verlix: 3 of 5 files OK, 0 FAILED, 1 CORRUPT, 0 MISSING (ignored), 0 UNREADABLE, 0 NEW, "
            "1 MOVED; 0 lines not checked (0 AMBIGUOUS), 0 malformed, 0 excluded, 0 excluded from the "
            "walk\n");
}

// The size a listing gives is checked beside the CRC: a file whose CRC still
// matches but whose size differs is FAILED (here a listed size that no longer
// holds; a CRC-32 of other bytes of another length can match as well).
TEST_P(Check, ASizeThatDiffersFailsThoughTheCrcMatches) {
  const std::string json = R"({"path": "/w/Top/a.txt", "size": 6, "crc32": ")" + lowercased(crc_hex("alpha")) +
                           R"(", "mtime": "2024-01-02T03:04:05Z", "ctime": "2024-01-02T03:04:05Z"})" + "\n";
  for (const std::string& list : {line(crc_hex("alpha"), 6, "/w/Top/a.txt"), json}) {
    Checked checked = check(list);
    EXPECT_EQ(checked.output, "/w/Top/a.txt: FAILED\n") << list;
    EXPECT_EQ(checked.tally.failed, 1u) << list;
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

// Case twins, names that differ only in case (as in /usr/include), share one
// path in a lowercased listing: its lines of that path are matched with the
// files that fold to it as a whole, by content. A pairing one to one is OK,
// the audit calling no twin new; otherwise each unpaired line FAILED, or
// AMBIGUOUS where no size tells the files apart. Never a guess.
TEST_P(Check, CaseTwinsAreCheckedAsOneGroup) {
  const struct {
    const char* name;
    std::function<void()> change;
    std::string output;  ///< printed with --quiet, with --new
    uint64_t ok;
  } cases[] = {
      {"unchanged", [] {}, "", 6},
      {"one rewritten, its size tells it", [this] { fs.rewrite("/w/Top/Sub/b.txt", "othe!"); },
       "/w/top/sub/b.txt: FAILED\n", 5},
      {"both rewritten at one size",
       [this] {
         fs.rewrite("/w/Top/Sub/b.txt", "othe!");
         fs.rewrite("/w/Top/Sub/B.TXT", "brav!");
       },
       "/w/top/sub/b.txt: AMBIGUOUS\n/w/top/sub/b.txt: AMBIGUOUS\n", 4},
      {"contents swapped between the twins",
       [this] {
         fs.rewrite("/w/Top/Sub/b.txt", "bravo");
         fs.rewrite("/w/Top/Sub/B.TXT", "other");
       },
       "", 6},
      {"a twin gone", [this] { fs.remove("/w/Top/Sub/b.txt"); }, "/w/top/sub/b.txt: FAILED\n", 5},
      {"a third twin come", [this] { fs.add_file("/w/Top/Sub/B.txt", "third"); }, "/w/Top/Sub/B.txt: NEW\n", 6},
      {"twin directories", [this] { fs.add_file("/w/Top/sub/c.c", "charlie"); }, "/w/Top/sub/c.c: NEW\n", 6},
  };
  for (const auto& c : cases) {
    reset();
    make_tree();
    fs.add_file("/w/Top/Sub/b.txt", "other");
    const std::string listing = walk("/w/Top/", "*.*", OPT_SORT);
    ASSERT_NE(listing.find(crc_hex("other")), std::string::npos) << listing;
    c.change();
    CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
    request.new_files = NewFileSearch{};
    Checked checked = check(listing, request);
    EXPECT_EQ(checked.output, c.output) << c.name << "\n" << checked.errors;
    EXPECT_EQ(checked.tally.ok, c.ok) << c.name;
    EXPECT_EQ(checked.tally.matches(), c.output.empty()) << c.name;
    // Without the audit, and in shards, which hold each line once.
    request.new_files.reset();
    request.quiet = false;
    const Checked whole = check(listing, request);
    std::string sharded;
    for (unsigned index = 0; index < 3; ++index) {
      request.shard = Shard{index, 3};
      sharded += check(listing, request).output;
    }
    request.shard = Shard{};
    EXPECT_EQ(lines_sorted(sharded), lines_sorted(whole.output)) << c.name;
  }
}

// "." and ".." parts and doubled separators mean in a lowercased listing
// what they mean in one with the names' case: the system resolves them.
TEST_P(Check, DotsAndDoubledSeparatorsResolveAsInTheExactPath) {
  for (const std::string top : {"/w/Top/", "/w/top/"}) {
    const std::string sub = top == "/w/Top/" ? "Sub" : "sub";
    const std::string b_txt = top == "/w/Top/" ? "B.TXT" : "b.txt";
    const std::string listing = line(crc_hex("alpha"), 5, top + "./a.txt") +
                                line(crc_hex("bravo"), 5, top + "/" + sub + "/" + b_txt) +
                                line(crc_hex("charlie"), 7, top + sub + "/../" + sub + "/c.c") +
                                line(crc_hex("alpha"), 5, top + sub + "/./../a.txt");
    Checked checked = check(listing);
    EXPECT_EQ(checked.tally.ok, 4u) << top << "\n" << checked.output;
    EXPECT_EQ(checked.tally.missing, 0u) << top;
  }
}

// With a root, what a name reaches outside it is not read: a listed path
// whose part below the top directory climbs out, an SFV name that does or
// is absolute. Without one, names are followed.
TEST_P(Check, ARootKeepsTheCheckInsideIt) {
  fs.add_file("/w/outside/secret", "secret");
  const std::string listing =
      line(crc_hex("alpha"), 5, "/w/Top/a.txt") + line(crc_hex("secret"), 6, "/w/Top/../outside/secret") +
      line(crc_hex("alpha"), 5, "/w/Top/Sub/../a.txt") + line(crc_hex("alpha"), 5, "/w/Top/Sub/../../Top/a.txt");
  Checked rooted = check(listing, "/w/Top/");
  EXPECT_EQ(rooted.output,
            "/w/Top/a.txt: OK\n/w/Top/../outside/secret: OUTSIDE ROOT\n/w/Top/Sub/../a.txt: OK\n"
            "/w/Top/Sub/../../Top/a.txt: OUTSIDE ROOT\n");
  EXPECT_EQ(rooted.tally.outside_root, 2u);
  EXPECT_FALSE(rooted.tally.matches());
  EXPECT_EQ(fs.reads.count("/w/outside/secret"), 0u);
  EXPECT_NE(rooted.errors.find(", 2 OUTSIDE ROOT;"), std::string::npos) << rooted.errors;
  EXPECT_EQ(check(listing).tally.ok, 4u);

  const std::string sfv = "a.txt " + crc_hex("alpha") + "\n../outside/secret " + crc_hex("secret") +
                          "\n/w/outside/secret " + crc_hex("secret") + "\nSub/./../a.txt " + crc_hex("alpha") + "\n";
  EXPECT_EQ(check(sfv, "/w/Top/").output,
            "a.txt: OK\n../outside/secret: OUTSIDE ROOT\n/w/outside/secret: OUTSIDE ROOT\nSub/./../a.txt: OK\n");
  EXPECT_EQ(check(sfv, "", ChecksumMode::binary, false, "/w/Top/").tally.ok, 4u);
  EXPECT_EQ(fs.reads.count("/w/outside/secret"), 1u);
}

// A FIFO, socket or device is listed as skipped, by its full path in a
// sorted listing: checked as that, it is OK while it is still not a regular
// file, and a directory in its place is not.
TEST_P(Check, ASpecialFileListedAsSkippedChecksOk) {
  fs.add_special("/w/Top/fifo", EntryKind::special, 0);
  fs.add_special("/w/Top/Sub/socket", EntryKind::special, 0);
  const std::string sorted = walk("/w/Top/", "*.*", OPT_SORT);
  ASSERT_NE(sorted.find("Skipping file /w/top/fifo - size is zero bytes in length\n"), std::string::npos) << sorted;
  Checked checked = check(sorted, "", ChecksumMode::binary, true);
  EXPECT_EQ(checked.output, "");
  EXPECT_EQ(checked.tally.ok, 7u);
  EXPECT_TRUE(checked.tally.matches());
  // Found by their names as written, not case-blind.
  const std::string exact =
      "Skipping file /w/Top/fifo - size is zero bytes in length\n"
      "Skipping file /w/Top/Sub - size is zero bytes in length\n";
  checked = check(exact);
  EXPECT_EQ(checked.output, "/w/Top/fifo: OK\n/w/Top/Sub: UNREADABLE\n");
}

// The audit of --new on a changed tree: every listed file checked, then the
// missing, moved and new files in path order.
TEST_P(Check, AnAuditReportsNewMissingAndMovedFiles) {
  const struct {
    const char* name;
    OptionFlags options;
    std::function<void()> change;
    std::string output;
    NewFileSearch search = {};
    std::vector<std::string> excluded = {};
    uint64_t excluded_from_walk = 0;
  } cases[] = {
      {"unchanged", 0, [] {}, ""},
      {"a new file", 0, [this] { fs.add_file("/w/Top/Sub/d.txt", "delta"); }, "/w/Top/Sub/d.txt: NEW\n"},
      {"a missing file", 0, [this] { fs.remove("/w/Top/text.txt"); }, "/w/Top/text.txt: MISSING\n"},
      {"a moved file", 0,
       [this] {
         fs.remove("/w/Top/a.txt");
         fs.add_file("/w/Top/Sub/renamed", "alpha");
       },
       "/w/Top/Sub/renamed: MOVED from /w/Top/a.txt\n"},
      {"a moved file in a lowercased listing", OPT_SORT,
       [this] {
         fs.remove("/w/Top/Sub/B.TXT");
         fs.add_file("/w/Top/B2.TXT", "bravo");
       },
       "/w/Top/B2.TXT: MOVED from /w/top/sub/b.txt\n"},
      {"same size, other bytes: not moved", 0,
       [this] {
         fs.remove("/w/Top/a.txt");
         fs.add_file("/w/Top/x.txt", "alphA");
       },
       "/w/Top/a.txt: MISSING\n/w/Top/x.txt: NEW\n"},
      {"several candidates pair in path order", 0,
       [this] {
         fs.remove("/w/Top/a.txt");
         fs.add_file("/w/Top/z1", "alpha");
         fs.add_file("/w/Top/m1", "alpha");
         fs.add_file("/w/Top/Sub/m0", "alpha");
       },
       "/w/Top/Sub/m0: MOVED from /w/Top/a.txt\n/w/Top/m1: NEW\n/w/Top/z1: NEW\n"},
      {"an empty file moves as well", OPT_SORT,
       [this] {
         fs.remove("/w/Top/empty");
         fs.add_file("/w/Top/Sub/empty", "");
       },
       "/w/Top/Sub/empty: MOVED from /w/top/empty\n"},
      {"a file an unsorted listing names by its name alone is not new anywhere", 0,
       [this] { fs.add_file("/w/Top/Sub/empty", ""); }, ""},
      {"a case-only rename is a move where case tells names apart", 0,
       [this] {
         fs.remove("/w/Top/a.txt");
         fs.add_file("/w/Top/A.txt", "alpha");
       },
       "/w/Top/A.txt: MOVED from /w/Top/a.txt\n"},
      {"a case-only rename checks OK in a lowercased listing", OPT_SORT,
       [this] {
         fs.remove("/w/Top/a.txt");
         fs.add_file("/w/Top/A.txt", "alpha");
       },
       ""},
      {"excluded entries are not new, and counted",
       0,
       [this] {
         fs.add_file("/w/Top/junk.tmp", "1");
         fs.add_file("/w/Top/build/out", "2");
         fs.add_file("/w/Top/Sub/more.tmp", "3");
       },
       "",
       {},
       {"*.tmp", "build"},
       3},
      {"the pattern leaves out what it never selected",
       0,
       [this] {
         fs.add_file("/w/Top/new.c", "1");
         fs.add_file("/w/Top/new.txt", "2");
       },
       "/w/Top/new.txt: NEW\n",
       {.pattern = "*.txt"}},
      {"-r walks the top directory alone",
       0,
       [this] {
         fs.add_file("/w/Top/Sub/deeper", "1");
         fs.add_file("/w/Top/top", "2");
       },
       "/w/Top/top: NEW\n",
       {.recurse = false}},
      {"a special file is new like any other", 0, [this] { fs.add_special("/w/Top/fifo", EntryKind::special, 0); },
       "/w/Top/fifo: NEW\n"},
  };
  for (const auto& c : cases) {
    reset();
    make_tree();
    const std::string listing = walk("/w/Top/", "*.*", c.options);
    c.change();
    CheckRequest request{"list",   "/w/",
                         "",       ChecksumMode::binary,
                         true,     PathStyle::posix,
                         threads_, Exclusions(c.excluded, PathStyle::posix)};
    request.new_files = c.search;
    Checked checked = check(listing, request);
    EXPECT_EQ(checked.output, c.output) << c.name << "\n" << checked.errors;
    EXPECT_EQ(checked.tally.matches(), c.output.empty()) << c.name;
    EXPECT_EQ(checked.tally.excluded_from_walk, c.excluded_from_walk) << c.name;
    if (!c.output.empty()) {
      EXPECT_NE(checked.errors.find(" NEW, "), std::string::npos) << c.name << checked.errors;
    }
  }
}

// Few descriptors are no file's fault: at the fewest that one thread needs to
// check a list, or to audit its tree, every thread count gives the lines of
// plentiful descriptors.
TEST_P(Check, TheFewestDescriptorsOneThreadNeedsCheckAsPlentifulOnes) {
  for (int directory = 0; directory < 12; ++directory)
    for (int file = 0; file < 10; ++file)
      fs.add_file("/w/Top/" + std::to_string(directory) + "/f" + std::to_string(file), std::string(size_t(file), 'x'));
  const std::string listing = walk("/w/Top/");
  fs.remove("/w/Top/3/f4");
  fs.add_file("/w/Top/5/new", "new");
  for (bool audit : {false, true}) {
    SCOPED_TRACE(audit ? "audit" : "check");
    const auto checked = [&](unsigned threads) {
      CheckRequest request{
          "list", "/w/", "", ChecksumMode::binary, false, PathStyle::posix, threads, Exclusions({}, PathStyle::posix)};
      if (audit) request.new_files = NewFileSearch{};
      const Checked result = check(listing, request);
      return result.output + result.errors;
    };
    fs.most_descriptors = INT_MAX;
    const std::string plentiful = checked(1);
    int fewest = 1;
    for (; fewest < 16; ++fewest) {
      fs.most_descriptors = fewest;
      if (checked(1) == plentiful) break;
    }
    ASSERT_LT(fewest, 16);
    for (int attempt = 0; attempt < 5; ++attempt) EXPECT_EQ(checked(threads_), plentiful) << fewest << " descriptors";
    fs.most_descriptors = INT_MAX;
  }
}

// Two missing copies of one content and three new ones: the first missing
// takes the first new, the second the second, the third stays new; only
// new files of a size a missing one has are read.
TEST_P(Check, MovesPairEachMissingFileWithOneNewFile) {
  fs.add_file("/w/Top/dup1", "same");
  fs.add_file("/w/Top/dup2", "same");
  const std::string listing = walk("/w/Top/", "*.*", 0);
  fs.remove("/w/Top/dup1");
  fs.remove("/w/Top/dup2");
  for (const char* path : {"/w/Top/q3", "/w/Top/q1", "/w/Top/Sub/q2", "/w/Top/other-size"})
    fs.add_file(path, std::string(path).ends_with("size") ? "longer" : "same");
  CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
  request.new_files = NewFileSearch{};
  Checked checked = check(listing, request);
  EXPECT_EQ(checked.output,
            "/w/Top/Sub/q2: MOVED from /w/Top/dup1\n/w/Top/other-size: NEW\n/w/Top/q1: MOVED from "
            "/w/Top/dup2\n/w/Top/q3: NEW\n");
  EXPECT_EQ(checked.tally.moved, 2u);
  EXPECT_EQ(checked.tally.new_files, 2u);
  EXPECT_EQ(checked.tally.missing, 0u);
  EXPECT_EQ(fs.reads.count("/w/Top/other-size"), 0u);
  // The list file itself, in the tree it covers, is never new, however its
  // path was spelt; a copy of it is.
  fs.add_file("/w/Top/list.txt", listing);
  fs.add_file("/w/Top/Sub/copy.txt", listing);
  ListItself list{.size = listing.size()};
  ASSERT_EQ(identify_file("/w/Top/Sub/.././list.txt", list.identity), 0);
  request.list_itself = list;
  EXPECT_EQ(check(listing, request).tally.new_files, 3u);
  EXPECT_EQ(fs.output.find("list.txt"), std::string::npos) << fs.output;
}

// A move needs the size as well as the CRC: a new file with a missing one's
// CRC but another size stays new, though it is read for the missing file of
// its size (whose CRC it does not have).
TEST_P(Check, AMoveNeedsTheSizeAsWellAsTheCrc) {
  const std::string listing = walk("/w/Top/", "*.*", 0) + line(crc_hex("came"), 5, "/w/Top/gone-longer") +
                              line(crc_hex("else"), 4, "/w/Top/gone-other");
  fs.add_file("/w/Top/came", "came");
  CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
  request.new_files = NewFileSearch{};
  Checked checked = check(listing, request);
  EXPECT_EQ(checked.output, "/w/Top/came: NEW\n/w/Top/gone-longer: MISSING\n/w/Top/gone-other: MISSING\n");
  EXPECT_EQ(checked.tally.moved, 0u);
  EXPECT_EQ(fs.reads.count("/w/Top/came"), 1u);
}

// On a system that ignores case, a case-only rename is the same file: it
// checks OK and is not new.
TEST_P(Check, ACaseOnlyRenameIsNoChangeWhereCaseIsIgnored) {
  fs.windows_names = true;
  const std::string listing =
      line(crc_hex("alpha"), 5, "/w/Top/a.txt") + line(crc_hex("bravo"), 5, "/w/Top/Sub\\B.TXT") +
      line(crc_hex("charlie"), 7, "/w/Top/Sub\\c.c") + line(crc_hex("one\ntwo\n"), 8, "/w/Top/text.txt") +
      "Skipping file /w/Top/empty - size is zero bytes in length\n";
  fs.remove("/w/Top/a.txt");
  fs.add_file("/w/Top/A.TXT", "alpha");
  fs.remove("/w/Top/Sub/B.TXT");
  fs.add_file("/w/Top/Sub/b.txt", "bravo");
  fs.add_file("/w/Top/Sub/New.txt", "new");
  CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::windows, threads_, {}};
  request.new_files = NewFileSearch{};
  Checked checked = check(listing, request);
  EXPECT_EQ(checked.output, "/w/Top/Sub\\New.txt: NEW\n") << checked.errors;
  EXPECT_EQ(checked.tally.ok, 5u);
}

// Missing files are passed over: neither printed nor counted against the
// result; with the audit, one that moved is still found.
TEST_P(Check, IgnoreMissingPassesOverFilesThatAreGone) {
  const std::string listing = walk("/w/Top/", "*.*", 0);
  fs.remove("/w/Top/text.txt");
  fs.remove("/w/Top/a.txt");
  fs.add_file("/w/Top/moved", "alpha");
  for (bool audit : {false, true}) {
    CheckRequest request{"list", "/w/", "", ChecksumMode::binary, true, PathStyle::posix, threads_, {}};
    request.ignore_missing = true;
    if (audit) request.new_files = NewFileSearch{};
    Checked checked = check(listing, request);
    EXPECT_EQ(checked.output, audit ? "/w/Top/moved: MOVED from /w/Top/a.txt\n" : "") << audit;
    EXPECT_EQ(checked.tally.missing, 0u);
    EXPECT_EQ(checked.tally.missing_ignored, audit ? 1u : 2u);
    EXPECT_EQ(checked.tally.matches(), !audit);
    EXPECT_NE(checked.errors.find(audit ? "1 MISSING (ignored)" : "2 MISSING (ignored)"), std::string::npos)
        << checked.errors;
  }
}

// The root, and the tree an audit walks, must be there: nothing is checked
// against a directory that is not.
TEST_P(Check, ARootOrATreeThatIsNotThereChecksNothing) {
  const std::string listing = walk("/w/Top/", "*.*", 0);
  fs.opened_files.clear();
  Checked checked = check(listing, "/nowhere/");
  EXPECT_TRUE(checked.tally.directory_not_found);
  EXPECT_EQ(checked.output, "");
  EXPECT_EQ(checked.errors, "verlix: can't find the directory /nowhere/: No such file or directory\n");
  fs.remove("/w/Top");
  CheckRequest request{"list", "/w/", "", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
  request.new_files = NewFileSearch{};
  EXPECT_TRUE(check(listing, request).tally.directory_not_found);
  EXPECT_EQ(fs.opened_files, std::vector<std::string>{});
}

TEST_P(Check, ReportsMalformedLinesByNumberAndCountsLinesItCanNotCheck) {
  const std::string listing =
      std::string(" CRC 32     File Size   Filename\n") + "-------------------------------------------------\n" +
      line(crc_hex("alpha"), 5, "/w/Top/a.txt") + "garbage here\n" +
      "Skipping file empty - size is zero bytes in length\n" + "Error encountered reading the file x\n" +
      "00000000            5   /w/Top/a.txt\r\n" + "ffffffff 5   /w/Top/a.txt\n";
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

// The checksum-first and BSD-tag forms of coreutils' tools, with names
// relative to the list's folder or --root, as SFV names are.
TEST_P(Check, ChecksTheFormsOfCoreutilsToolsAgainstTheListsFolderOrTheRoot) {
  fs.add_file("/w/Top/new\nline", "x");
  const std::string alpha = crc_hex("alpha"), bravo = crc_hex("bravo"), x = crc_hex("x");
  const std::string expected =
      "Top/a.txt: OK\nTop/empty: OK\nTop/Sub/c.c: FAILED\n/w/Top/Sub/B.TXT: OK\n"
      "Top/gone: MISSING\n\\Top/new\\nline: OK\n";
  const std::string lists[] = {
      "# made by hand\n" + alpha + "  Top/a.txt\n00000000 *Top/empty\n00000000  Top/Sub/c.c\n" + bravo +
          " */w/Top/Sub/B.TXT\n12345678  Top/gone\n\\" + x + "  Top/new\\nline\n",
      "CRC32 (Top/a.txt) = " + alpha + "\nCRC32 (Top/empty) = 00000000\nCRC32 (Top/Sub/c.c) = 00000000\n" +
          "CRC32 (/w/Top/Sub/B.TXT) = " + bravo + "\n\nCRC32 (Top/gone) = 12345678\n\\CRC32 (Top/new\\nline) = " + x +
          "\r\n",
  };
  for (const std::string& list : lists) {
    Checked checked = check(list);
    EXPECT_EQ(checked.output, expected) << list;
    EXPECT_EQ(checked.tally.malformed, 0u) << list << checked.errors;
  }
  EXPECT_EQ(check(alpha + "  a.txt\n00000000  Sub/B.TXT\n", "/w/Top/").output, "a.txt: OK\nSub/B.TXT: FAILED\n");
  EXPECT_EQ(check("CRC32 (a.txt) = " + alpha + "\n", "/w/Top/").output, "a.txt: OK\n");
  // Exclusions match the names as written.
  EXPECT_EQ(
      check(alpha + "  Top/a.txt\n00000000  Top/Sub/c.c\n", "", ChecksumMode::binary, false, "/w/", {"Sub"}).output,
      "Top/a.txt: OK\n");
}

// The product's own checksum files, in walk order and sorted, check OK.
TEST_P(Check, TheChecksumFilesTheProductWritesCheckOk) {
  for (OutputFormat written : {OutputFormat::sfv, OutputFormat::bsd}) {
    for (OptionFlags options : {OptionFlags(0), OPT_SORT}) {
      format = written;
      const std::string list = walk("/w/Top/", "*.*", options);
      format = OutputFormat::plain;
      Checked checked = check(list, "", ChecksumMode::binary, false, "/w/Top/");
      EXPECT_EQ(checked.output, options & OPT_SORT ? "a.txt: OK\nempty: OK\nSub/B.TXT: OK\nSub/c.c: OK\ntext.txt: OK\n"
                                                   : "a.txt: OK\nSub/B.TXT: OK\nSub/c.c: OK\nempty: OK\ntext.txt: OK\n")
          << list;
      EXPECT_EQ(checked.errors, "") << list;
    }
  }
}

TEST_P(Check, TextModeChecksTheTextView) {
  const std::string sfv = "Top/text.txt " + crc_hex("one\r\ntwo\r\n") + "\n";
  EXPECT_EQ(check(sfv, "", ChecksumMode::text).output, "Top/text.txt: OK\n");
  EXPECT_EQ(check(sfv, "", ChecksumMode::binary).output, "Top/text.txt: FAILED\n");
}

// A list is read ahead, then from its start again; one from a pipe, which
// can't be read twice, is kept as far as it was read ahead. Either way, and
// whatever the size of the reads, the check is the same.
TEST_P(Check, AListFromAPipeChecksAsOneFromAFile) {
  fs.add_file("/w/Top/Sub/b.txt", "other");
  std::vector<std::string> lists;
  for (OptionFlags options : LETTER_SETS) lists.push_back(walk("/w/Top/", "*.*", options));
  fs.rewrite("/w/Top/a.txt", "changed");
  lists.push_back("\n \n" + lists[0] + "garbage\n\n" + lists[3] + "more garbage");
  lists.push_back("\n\n; sfv\nTop/a.txt " + crc_hex("alpha") + "\ngarbage\nTop/Sub/c.c " + crc_hex("charlie") + "\n");
  lists.push_back("");
  for (const std::string& list : lists) {
    for (const std::string& root : {std::string(), std::string("/w/Top/")}) {
      for (const std::vector<std::string>& excluded : {std::vector<std::string>{}, {"*.c"}}) {
        const CheckRequest request{"list",   "/w/",
                                   root,     ChecksumMode::binary,
                                   false,    PathStyle::posix,
                                   threads_, Exclusions(excluded, PathStyle::posix)};
        const Checked from_file = check(list, request);
        for (size_t read_size : {size_t(1), size_t(7), SIZE_MAX}) {
          const Checked from_pipe = check(list, request, true, read_size);
          EXPECT_EQ(from_pipe.output, from_file.output) << list << root << read_size;
          EXPECT_EQ(from_pipe.errors, from_file.errors) << list << root << read_size;
        }
      }
    }
  }
}

// A plain check of a listing that is not lowercased reads a pipe ahead only
// to its first file: a long one is checked as it comes, until the output
// fails here, with only the lines in flight held.
TEST_P(Check, APipeIsReadAheadOnlyAsFarAsTheCheckMustKnow) {
  const std::string line = walk("/w/Top/", "a.txt", 0);
  const size_t lines = 1000000;
  size_t given = 0;
  LineStream long_pipe(
      [&](char* buffer, size_t size, size_t& got) {
        got = given < lines * line.size() ? std::min(size, line.size()) : 0;
        line.copy(buffer, got);
        given += got;
        return 0;
      },
      nullptr);
  fs.write_fails_at = 3;
  fs.write_error = ENOSPC;
  OutputStream out(false);
  const CheckRequest request{"list", "/w/", "", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
  const CheckTally tally = check_list(request, long_pipe, out);
  EXPECT_TRUE(out.failed());
  EXPECT_GT(tally.ok, 1000u);
  // What was handled, what was in flight, and a read block.
  EXPECT_LT(given, line.size() * (tally.ok + 128 * threads_ + 64) + 64 * 1024) << tally.ok;
}

// A line past the longest a list may hold ends the check: the lines before
// it are checked, the list is not read further, and the check is incomplete.
TEST_P(Check, ALineTooLongEndsTheList) {
  const std::string listing = line(crc_hex("alpha"), 5, "/w/Top/a.txt") + "x\n" +
                              std::string(LONGEST_LIST_LINE + 1, 'x') + "\n" +
                              line(crc_hex("alpha"), 5, "/w/Top/a.txt");
  for (bool from_pipe : {false, true}) {
    const CheckRequest request{"list", "/w/", "", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
    Checked checked = check(listing, request, from_pipe);
    EXPECT_EQ(checked.output, "/w/Top/a.txt: OK\n");
    EXPECT_EQ(checked.errors,
              "verlix: list:2: malformed line skipped\n"
              "verlix: list:3: line longer than 262144 bytes; the list is read no further\n"
              "verlix: 1 of 1 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 0 lines not checked (0 AMBIGUOUS), 2 "
              "malformed, 0 excluded\n");
    EXPECT_TRUE(checked.tally.list_incomplete);
    EXPECT_EQ(checked.tally.malformed, 2u);
  }
}

// A list that changes between its two readings is checked as it was read
// ahead where it only grew; where its paths no longer begin with the
// directory found ahead, the check ends there, incomplete.
TEST_P(Check, AListThatChangesBetweenItsReadingsIsNotMisread) {
  const std::string a = line(crc_hex("alpha"), 5, "/w/Top/a.txt");
  const std::string sub_c = line(crc_hex("charlie"), 7, "/w/Top/Sub/c.c");
  const struct {
    std::string second;  ///< what the second reading finds
    std::string output;
    bool incomplete;
  } cases[] = {
      {a + sub_c + a, "/w/Top/a.txt: OK\n/w/Top/Sub/c.c: OK\n", false},
      {a + line(crc_hex("x"), 1, "/w/x") + sub_c, "/w/Top/a.txt: OK\n", true},
  };
  for (const auto& change : cases) {
    std::string text = a + sub_c;
    size_t position = 0;
    LineStream list(
        [&](char* buffer, size_t size, size_t& got) {
          got = std::min(size, text.size() - position);
          text.copy(buffer, got, position);
          position += got;
          return 0;
        },
        [&] {
          text = change.second;
          position = 0;
          return 0;
        });
    OutputStream out(false);
    fs.output.clear();
    fs.errors.clear();
    const CheckRequest request{"list", "/w/", "/w/Top/", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
    const CheckTally tally = check_list(request, list, out);
    out.flush();
    EXPECT_EQ(fs.output, change.output);
    EXPECT_EQ(tally.list_incomplete, change.incomplete);
    EXPECT_EQ(fs.errors.find("verlix: list changed while it was read\n") != std::string::npos, change.incomplete)
        << fs.errors;
  }
}

// With one_file_system, a line whose file's folder lies on another file
// system than the top directory (the root, an SFV file's folder) is not
// checked but counted as excluded; the audit's walk enters no such folder.
TEST_P(Check, OneFileSystemExcludesTheLinesOfFilesElsewhere) {
  const std::string listing = walk("/w/Top/", "*.*", 0);
  const std::string sorted = walk("/w/Top/", "*.*", OPT_SORT);
  fs.nodes["/w/Top/Sub"].file_system = 1;
  fs.add_file("/w/Top/Sub/new", "new");
  const std::string sfv = "Top/a.txt " + crc_hex("alpha") + "\nTop/Sub/c.c " + crc_hex("charlie") + "\n";
  const std::string rooted_sfv = "a.txt " + crc_hex("alpha") + "\nSub/c.c " + crc_hex("charlie") +
                                 "\nempty 00000000\ntext.txt " + crc_hex("one\ntwo\n") + "\n";
  // Unsorted listings name the empty file alone: a line not checked, which the summary tells.
  const std::string summary =
      "verlix: 2 of 2 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 1 lines not checked (0 "
      "AMBIGUOUS), 0 malformed, 2 excluded\n";
  const struct {
    std::string list;
    std::string root;
    bool audit;
    std::string output;
    uint64_t excluded;
    std::string errors = "";
  } cases[] = {
      {listing, "", false, "/w/Top/a.txt: OK\n/w/Top/text.txt: OK\n", 2, summary},
      {sorted, "", false, "/w/top/a.txt: OK\n/w/top/empty: OK\n/w/top/text.txt: OK\n", 2},
      {sorted, "/w/Top/", true, "/w/Top/a.txt: OK\n/w/Top/empty: OK\n/w/Top/text.txt: OK\n", 2},
      {sfv, "", false, "Top/a.txt: OK\n", 1},
      {rooted_sfv, "/w/Top/", true, "a.txt: OK\nempty: OK\ntext.txt: OK\n", 1},
  };
  for (const auto& c : cases) {
    CheckRequest request{"list", "/w/", c.root, ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
    request.one_file_system = true;
    if (c.audit) request.new_files = NewFileSearch{};
    Checked checked = check(c.list, request);
    EXPECT_EQ(checked.output, c.output) << c.list << checked.errors;
    EXPECT_EQ(checked.tally.excluded, c.excluded) << c.list;
    EXPECT_EQ(checked.errors, c.errors) << c.list;
  }
}

INSTANTIATE_FOR_THREAD_COUNTS(Check);

}  // namespace
