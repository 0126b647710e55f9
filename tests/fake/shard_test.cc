// Shards on the fake platform, with 1 and 4 threads: for N of 1, 2, 3, 7 and
// 64 (more shards than files) every file falls to one shard and is read by
// that one alone, the directory messages come once, and the merge of the
// parts is the single run, sorted byte for byte and unsorted as lines, in
// every format and option set. Then sharded checks and compares, the merge's
// refusals, and where --shard auto and --output find their numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "checksum/text_tally.h"
#include "cli/listing_request.h"
#include "cli/shard_option.h"
#include "fake_walk.h"
#include "format/output.h"
#include "format/part_lines.h"
#include "modes/check.h"
#include "modes/compare.h"
#include "modes/listing.h"
#include "modes/merge.h"
#include "report_text.h"
#include "support/line_stream.h"

namespace {

// With 38 regular files in the tree of make_tree(), a split into 64 leaves at least 26 shards
// without a regular file, so the merge also meets parts that hold no file's checksum. A count of 1
// sends a whole run through the shard line, the closing line and the merge.
const unsigned SHARD_COUNTS[] = {1, 2, 3, 7, 64};
const OutputFormat FORMATS[] = {OutputFormat::plain, OutputFormat::sfv, OutputFormat::jsonl, OutputFormat::bsd};

/// What one run printed, and the files it opened.
struct Printed {
  std::string output;
  std::string errors;
  // A multiset keeps repeats, so a file opened twice counts twice when the shards' files together
  // are compared with the single run's.
  std::multiset<std::string> opened;
};

// Splits at line ends, which are left out of the pieces, and forgets the order but not how often a
// line comes. That makes it fit for comparing runs whose lines may come in another order while
// still noticing a line lost or printed twice. The text must be empty or end with a line end,
// since the next start is taken from the line end found.
std::multiset<std::string> lines_of(const std::string& text) {
  std::multiset<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    lines.insert(text.substr(start, end - start));
  }
  return lines;
}

// The same argument gives runs of one format the same header, so a test can cut it off again by
// its length.
std::string header_of(OutputFormat format) { return listing_format(format).header("test"); }

/// The fingerprint the parts of the fake runs carry, unless a test gives another.
constexpr uint32_t RUN = 0x00c0ffee;

/// `part` with the closing line its run ends it with, in place of the one it has.
std::string sealed(std::string part, OutputFormat format) {
  // The index and count for the new closing line come from the shard lines met while copying;
  // where a part has several groups, the last shard line read decides. Tests seal a part after
  // altering it, so that its closing line agrees with the altered text and the merge has to refuse
  // it for the alteration itself.
  ShardMark mark;
  std::string body;
  for (size_t start = 0, end; start < part.size(); start = end + 1) {
    end = part.find('\n', start);
    const std::string_view line = std::string_view(part).substr(start, end - start);
    // An old closing line is dropped wherever it stands, not just at the end. Callers rely on this
    // when they append lines to a part that is already sealed: the old closing line is then in the
    // middle, and the new one goes last.
    if (PartEnd closing; read_closing_line(line, format, closing)) continue;
    if (ShardMark found; read_shard_line(line, format, found)) mark = found;
    body.append(line).append("\n");
  }
  TextTally tally;
  // The tally covers the rebuilt text from the header on, shard lines included, but not the
  // closing line, which can't count itself.
  tally.add(body);
  return body +
         closing_line(format, {.index = mark.index, .count = mark.count, .lines = tally.lines(), .crc = tally.crc()});
}

// The usual path through the helpers is list() for each shard, sealed() for its closing line, then
// merge() on the texts. Both list() and merge() start by resetting the fake platform, so whatever
// a test needs from one call must be copied out before the next; that is why they return strings
// and sets of their own.
class Shards : public FakeWalkTest {
 protected:
  // A tree with every kind of line: files at three depths, names that differ
  // only in case, an empty file, a FIFO, a name with a line end, one that is
  // not UTF-8, a directory where "*.c" matches nothing and one that is gone
  // by the time the walk opens it.
  void make_tree() {
    // The reset has to come first, since the tree is built from nothing for each run, and tests
    // remove and rewrite files in it.
    reset();
    for (const char* path : {"/t/a.txt", "/t/B.TXT", "/t/A.dup", "/t/a.dup", "/t/sub/c.txt", "/t/sub/D.c",
                             "/t/sub/deeper/e.c", "/t/src/f.c", "/t/lib.c/readme", "/t/x\ny.c", "/t/caf\xe9.c"}) {
      std::string name(path);
      // A file holds its own last path component, so "/t/A.dup" and "/t/a.dup", whose names differ
      // only in case, differ in contents and thus in their lines.
      fs.add_file(name, name.substr(name.rfind('/') + 1));
    }
    // Twenty-six files with contents of their own, "aaa" to "zzz". They spread over the shards,
    // and the audit test moves them and has them recognized by these contents.
    for (char name = 'a'; name <= 'z'; ++name) fs.add_file(std::string("/t/sub/many/") + name, std::string(3, name));
    fs.add_file("/t/empty.c", "");
    fs.add_special("/t/fifo.c", EntryKind::special, 5);
    fs.add_directory("/t/gone.c");
    // The parent still lists the directory, but opening it fails, which gives the "Unable to
    // locate the directory" message that other tests look for.
    fs.directories_gone.insert("/t/gone.c/");
  }

  /// The listing of /t/ with `pattern` in `format` as a run of `shard` (none:
  /// a run without --shard) prints it, on a fresh tree.
  /// A part, of the run `run`, has no closing line: sealed() gives it one.
  Printed list(const std::string& pattern, OptionFlags options, OutputFormat output_format, std::optional<Shard> shard,
               unsigned group = 1, uint32_t run = RUN) {
    make_tree();
    Settings settings;
    settings.format = output_format;
    settings.shard = shard;
    const ListingRequest request = listing_request({"/t/", pattern}, options, settings, {});
    OutputStream out(false);
    // The header goes first and the shard line right after it, before any file's line. Callers
    // that put several groups into one part cut the header off by its size and keep the shard
    // line, which tells the group.
    out.write(header_of(output_format));
    if (shard)
      out.write(shard_line(output_format, {.index = shard->index,
                                           .count = shard->count,
                                           .group = group,
                                           .sorted = (options & OPT_SORT) != 0,
                                           .run = run}));
    {
      // The block ends the life of both objects before the output is flushed and read. The list of
      // files is declared second because it is built on the checksums, and so it is also destroyed
      // first.
      OrderedChecksums checksums(threads_);
      ListedFiles files(checksums);
      EXPECT_FALSE(list_files(request, checksums, files, out).stopped);
    }
    out.flush();
    expect_files_read_as_the_count_says();
    return {fs.output, fs.errors, {fs.opened_files.begin(), fs.opened_files.end()}};
  }

  /// The merge of `parts`, each stored as a file; what it printed, or its refusal.
  std::string merge(const std::vector<std::string>& parts, std::string* refusal = nullptr) {
    // The reset takes away the tree the parts were made from, so the merge has nothing but the
    // stored parts to work with. A part is stored under a path but given the name "part-0",
    // "part-1" and so on, which is the name the refusals show.
    reset();
    std::vector<MergePart> sources;
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string path = "/parts/part-" + std::to_string(i);
      fs.add_file(path, parts[i]);
      sources.push_back({"part-" + std::to_string(i), path});
    }
    OutputStream out(false);
    const std::string refused = merge_parts(sources, PathStyle::posix, out);
    out.flush();
    if (refusal != nullptr) *refusal = refused;
    // Without a place for the refusal, a refused merge fails the test. With one, the caller judges
    // the text, and an empty text means that the merge went through.
    EXPECT_TRUE(refusal != nullptr || refused.empty()) << refused;
    // This holds after a refusal too, when the merge stops with parts half read.
    EXPECT_EQ(fs.open_files, 0);
    return fs.output;
  }

  /// The parts of the listing of every shard of `count`, checking on the way
  /// that each opened only files that no other shard opened.
  std::vector<Printed> parts_of(unsigned count, const std::string& pattern, OptionFlags options,
                                OutputFormat output_format) {
    // The parts are stored in shard order from index 0, the order in which the merge takes them; a
    // part in another place is refused.
    std::vector<Printed> parts;
    for (unsigned index = 0; index < count; ++index) {
      parts.push_back(list(pattern, options, output_format, Shard{index, count}));
      parts.back().output = sealed(parts.back().output, output_format);
    }
    return parts;
  }
};

TEST_P(Shards, EveryFileFallsToOneShardAndTheMergeIsTheSingleRun) {
  const struct {
    std::string pattern;
    OptionFlags options;
  } option_sets[] = {
      {"*.*", 0},
      {"*.*", OPT_SORT},
      {"*.*", OPT_ASCII},
      {"*.*", OPT_LOWERCASE},
      {"*.*", OPT_NO_RECURSE},
      {"*.*", OPT_SORT | OPT_LOWERCASE | OPT_ASCII},
      {"*.c", 0},
      {"*.c", OPT_SORT},
      {"SUB", OPT_SORT},
      {"SUB", OPT_LOWERCASE},
      {"*.c", OPT_DIR_PATTERN | OPT_SORT | OPT_NO_RECURSE},
  };
  for (OutputFormat output_format : FORMATS) {
    for (const auto& set : option_sets) {
      // The single run is made once for each format and option set and then serves as the measure
      // for all five shard counts.
      const Printed single = list(set.pattern, set.options, output_format, std::nullopt);
      const bool sorted = (set.options & OPT_SORT) != 0;
      for (unsigned count : SHARD_COUNTS) {
        const std::string what = "format " + std::to_string(int(output_format)) + ", pattern " + set.pattern +
                                 ", options " + std::to_string(set.options) + ", " + std::to_string(count) + " shards";
        std::vector<Printed> parts = parts_of(count, set.pattern, set.options, output_format);
        std::multiset<std::string> opened, errors;
        std::vector<std::string> texts;
        for (const Printed& part : parts) {
          // The look-up comes before this part's own files are added; the other way round, each
          // file would find itself and fail.
          for (const std::string& file : part.opened)
            EXPECT_EQ(opened.count(file), 0u) << what << ": " << file << " read by two shards";
          opened.insert(part.opened.begin(), part.opened.end());
          for (const std::string& line : lines_of(part.errors)) errors.insert(line);
          texts.push_back(part.output);
        }
        // Equality works both ways: a file that no shard opened is missing here, and one that a
        // shard opened twice is one too many.
        EXPECT_EQ(opened, single.opened) << what;
        // SFV puts the messages on standard error, each in one shard too.
        EXPECT_EQ(errors, lines_of(single.errors)) << what;
        const std::string merged = merge(texts);
        // Sorted parts have one right order, so the merge must give back the single run's bytes.
        // Without sorting, the merge isn't held to the order of the single run, so only the lines
        // and their number are compared. In both cases a shard line or closing line left in the
        // merge would show as a difference.
        if (sorted) {
          EXPECT_EQ(merged, single.output) << what;
        } else {
          EXPECT_EQ(lines_of(merged), lines_of(single.output)) << what << "\n" << merged << "\n" << single.output;
        }
      }
    }
  }
}

TEST_P(Shards, DirectoryMessagesComeFromTheFirstShardAlone) {
  const std::string no_match = "No files matching filespec '*.c' in directory /t/lib.c/\n";
  const std::string missing = "Unable to locate the directory: /t/gone.c/\n";
  // The pattern matches nothing in /t/lib.c/, which holds just "readme", and /t/gone.c/ can't be
  // opened, so one run gives both messages. The two asserts make sure of their wording before
  // their absence from the later shards is taken as a result.
  const Printed single = list("*.c", 0, OutputFormat::plain, std::nullopt);
  ASSERT_NE(single.output.find(no_match), std::string::npos) << single.output;
  ASSERT_NE(single.output.find(missing), std::string::npos) << single.output;
  for (unsigned index = 0; index < 3; ++index) {
    const Printed part = list("*.c", 0, OutputFormat::plain, Shard{index, 3});
    // One comparison checks both directions: the message must be in the part of shard 0 and must
    // not be in those of shards 1 and 2.
    EXPECT_EQ(part.output.find(no_match) != std::string::npos, index == 0) << part.output;
    EXPECT_EQ(part.output.find(missing) != std::string::npos, index == 0) << part.output;
  }
}

TEST_P(Shards, MultipleGroupsMergeGroupByGroup) {
  // Two sorted groups whose lines would interleave if merged as one, then an unsorted one.
  const struct {
    const char* pattern;
    OptionFlags options;
  } groups[] = {{"SUB", OPT_SORT}, {"*.*", OPT_SORT}, {"*.c", 0}};
  const std::string header = header_of(OutputFormat::plain);
  // The expected text has one header and then the three groups, each cut from a run of its own.
  // The parts are built the same way, but there each group keeps its shard line.
  std::string single = header;
  std::vector<std::string> parts(3, header);
  unsigned group = 0;
  for (const auto& g : groups) {
    // Raised before its first use, as groups are numbered from 1.
    ++group;
    single += list(g.pattern, g.options, OutputFormat::plain, std::nullopt).output.substr(header.size());
    for (unsigned index = 0; index < 3; ++index)
      parts[index] +=
          list(g.pattern, g.options, OutputFormat::plain, Shard{index, 3}, group).output.substr(header.size());
  }
  // Sealed once, after the last group, because the closing line counts the lines of the whole part
  // and not those of one group.
  for (std::string& part : parts) part = sealed(part, OutputFormat::plain);
  const std::string merged = merge(parts);
  const size_t unsorted = single.find("Shard");  // none: the single run has no shard lines
  EXPECT_EQ(unsorted, std::string::npos);
  // The sorted groups byte for byte, the unsorted one as lines.
  const size_t third = single.find("No files matching filespec '*.c'");
  ASSERT_NE(third, std::string::npos);
  EXPECT_EQ(merged.substr(0, third), single.substr(0, third));
  EXPECT_EQ(lines_of(merged.substr(third)), lines_of(single.substr(third)));
}

// The lines of `text` that name a file, in the order they come.
std::vector<std::string> file_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    std::string path;
    // Lines that name no file, such as the header, are passed over. The lines are kept whole, so
    // that a test can find them in the part again.
    if (named_path(line, OutputFormat::plain, PathStyle::posix, path)) lines.push_back(line);
  }
  return lines;
}

TEST_P(Shards, MergeRefusesWhatIsNotOneRunsParts) {
  std::vector<std::string> sorted, unsorted;
  for (const Printed& part : parts_of(3, "*.*", OPT_SORT, OutputFormat::plain)) sorted.push_back(part.output);
  for (const Printed& part : parts_of(3, "*.*", 0, OutputFormat::plain)) unsorted.push_back(part.output);
  const std::string sfv = list("*.*", OPT_SORT, OutputFormat::sfv, Shard{1, 3}).output;
  const std::string header = header_of(OutputFormat::plain);
  // The swap below needs two file lines in one part; the other parts are held to the same.
  for (const std::string& part : sorted) ASSERT_GE(file_lines(part).size(), 2u) << part;
  // Cuts off the header and the one line after it, the shard line. What is left still ends with
  // the old closing line, which sealed() drops.
  const auto body = [&](const std::string& part) { return part.substr(part.find('\n', header.size()) + 1); };
  // Shard 1's shard line over shard 0's files: every one of them is in two parts.
  const auto group_line = [](unsigned index, unsigned group) {
    return shard_line(OutputFormat::plain, {.index = index, .count = 3, .group = group, .sorted = true, .run = RUN});
  };
  // sealed() reads the index from the shard line put in here, so the closing line is shard 1's and
  // fits the text. The repeated paths are then what the merge has to notice.
  const std::string twice = sealed(header + group_line(1, 1) + body(sorted[0]), OutputFormat::plain);
  std::string swapped = sorted[0];
  const std::vector<std::string> own = file_lines(swapped);
  const size_t first = swapped.find(own[0]), second = swapped.find(own[1]);
  // The later line is replaced first. The two lines may differ in length, and replacing the
  // earlier one first would shift the place already found for the later one.
  swapped.replace(second, own[1].size(), own[0]).replace(first, own[0].size(), own[1]);
  swapped = sealed(swapped, OutputFormat::plain);
  // The added line comes after shard 1's closing line for a moment; sealed() takes that closing
  // line out and writes a new one behind the added line.
  const std::string unsorted_twice = sealed(unsorted[1] + file_lines(unsorted[0]).front() + "\n", OutputFormat::plain);
  // Parts with a second group, which the others lack.
  std::vector<std::string> two_groups;
  // The second group is a shard line with no files under it, which is enough to make the number of
  // groups differ.
  for (unsigned index = 0; index < 3; ++index)
    two_groups.push_back(sealed(sorted[index] + group_line(index, 2), OutputFormat::plain));
  // Same shard, same options and same files, but a fingerprint one higher: 00c0ffee becomes
  // 00c0ffef, as the expected refusal shows.
  const std::string other_run =
      sealed(list("*.*", OPT_SORT, OutputFormat::plain, Shard{1, 3}, 1, RUN + 1).output, OutputFormat::plain);
  // Builds the refusal around the first file line of shard 0. It fits both cases: in sorted order
  // that is the first path to be met twice, and in the unsorted part it is the only path repeated.
  const auto named_twice = [](const std::string& part) {
    std::string path;
    EXPECT_TRUE(named_path(file_lines(part).front(), OutputFormat::plain, PathStyle::posix, path));
    return "part-1: names " + path + ", which part-0 names too: a file is in one shard only";
  };
  // Each case spoils one thing in an otherwise good set of parts. Places and indexes count from 0,
  // so shard 1/3 given first is "in place 0". For the part cut at a line end, the search starts
  // before the final line end and finds the one before it, so that exactly the closing line goes.
  const struct {
    const char* name;
    std::vector<std::string> parts;
    // The start the refusal must have, so a case can leave out what varies, such as the line
    // number behind "part-0: line ".
    std::string refusal;
  } cases[] = {
      {"out of shard order", {sorted[1], sorted[0], sorted[2]}, "part-0: is shard 1/3 but comes in place 0"},
      {"a part missing", {sorted[0], sorted[1]}, "part-0: is shard 0/3, so the run has 3 parts, but 2 are given"},
      {"a path in two sorted parts", {sorted[0], twice, sorted[2]}, named_twice(sorted[0])},
      {"a path in two unsorted parts", {unsorted[0], unsorted_twice, unsorted[2]}, named_twice(unsorted[0])},
      {"lines out of the sorted order", {swapped, sorted[1], sorted[2]}, "part-0: line "},
      {"another run's fingerprint",
       {sorted[0], other_run, sorted[2]},
       "part-1: is a part of another run than part-0 (run 00c0ffef, not 00c0ffee)"},
      {"a part with more groups", {sorted[0], two_groups[1], sorted[2]}, "part-1: holds more groups than part-0"},
      {"the first part with fewer groups",
       {sorted[0], two_groups[1], two_groups[2]},
       "part-1: holds more groups than part-0"},
      {"a part with fewer groups", {two_groups[0], sorted[1], two_groups[2]}, "part-1: holds fewer groups than part-0"},
      {"a missing header",
       {sorted[0], sorted[1].substr(header.size()), sorted[2]},
       "part-1: not a listing: it has no header"},
      {"mixed formats",
       {sorted[0], sfv, sorted[2]},
       "part-1: an SFV part among parts of another format (part-0 is a listing part)"},
      {"not a listing",
       {sorted[0], sorted[1], "hello\n"},
       "part-2: not a listing, an SFV file, BSD tags or JSON lines that verlix wrote"},
      {"a listing without --shard",
       {list("*.*", OPT_SORT, OutputFormat::plain, std::nullopt).output},
       "part-0: has no shard line: not a part of a run with --shard"},
      {"another run's part",
       {sorted[0], unsorted[1], sorted[2]},
       "part-1: is not a part of the run part-0 is a part of"},
      {"cut short",
       {sorted[0], sorted[1], sorted[2].substr(0, sorted[2].size() - 1)},
       "part-2: its last line has no line end"},
      {"cut at a line end",
       {sorted[0], sorted[1].substr(0, sorted[1].rfind('\n', sorted[1].size() - 2) + 1), sorted[2]},
       "part-1: has no closing line: the part is cut short"},
      {"empty", {sorted[0], "", sorted[2]}, "part-1: is empty"},
  };
  for (const auto& c : cases) {
    std::string refusal;
    merge(c.parts, &refusal);
    EXPECT_TRUE(refusal.starts_with(c.refusal)) << c.name << ": " << refusal;
  }
}

TEST_P(Shards, MergeTakesOnlyWholePartsOfOneRunInEveryFormat) {
  for (OutputFormat output_format : FORMATS) {
    std::vector<std::string> parts;
    for (const Printed& part : parts_of(3, "*.*", OPT_SORT, output_format)) parts.push_back(part.output);
    const std::string& part = parts[1];
    // Starting at size - 2 steps over the part's final line end, so the search finds the line end
    // before the closing line. The text from here on is the closing line with its own line end.
    const size_t closing = part.rfind('\n', part.size() - 2) + 1;  // where the closing line begins
    const std::string body = part.substr(0, closing);
    // Where the line after the shard line begins, and its number.
    size_t after_mark = 0;
    unsigned line_number = 0;
    const auto line_at = [&](size_t start) { return body.substr(start, body.find('\n', start) - start); };
    // Walks down the header until a line reads as a shard line, counting the lines passed, since
    // the length of the header depends on the format. Afterwards after_mark is where the shard
    // line itself begins.
    for (ShardMark mark; !read_shard_line(line_at(after_mark), output_format, mark); ++line_number)
      after_mark = body.find('\n', after_mark) + 1;
    after_mark = body.find('\n', after_mark) + 1;
    line_number += 2;
    // The case with a line gone takes out the line at this place, so there has to be one.
    ASSERT_LT(after_mark, body.size()) << part;
    // These are the values a right closing line holds, from which the cases below change one at a
    // time: the count by adding 1, the CRC by flipping its lowest bit, or the index.
    TextTally tally;
    tally.add(body);
    const auto closed = [&](uint64_t lines, uint32_t crc, unsigned index) {
      return body + closing_line(output_format, {.index = index, .count = 3, .lines = lines, .crc = crc});
    };
    // Sealed again after the line is put in, so that count and CRC include it and the refusal must
    // come from the line itself, not from the closing line.
    const auto with_line_after_mark = [&](const std::string& line) {
      return sealed(body.substr(0, after_mark) + line + body.substr(after_mark), output_format);
    };
    const std::string stray = "part-1: line " + std::to_string(line_number) + " is not a line verlix writes";
    // The case with a line gone keeps the old closing line, which then counts one line more than
    // the text has. The other run's fingerprint has one bit flipped: 00c0ffee with 0x100 flipped
    // is 00c0feee.
    const struct {
      const char* name;
      std::string part;
      std::string refusal;
    } cases[] = {
        {"cut down to its shard line", body.substr(0, after_mark),
         "part-1: has no closing line: the part is cut short"},
        {"its closing line gone", body, "part-1: has no closing line: the part is cut short"},
        {"a line gone",
         body.substr(0, after_mark) + body.substr(body.find('\n', after_mark) + 1) + part.substr(closing),
         "part-1: its closing line tells "},
        {"a count that disagrees", closed(tally.lines() + 1, tally.crc(), 1), "part-1: its closing line tells "},
        {"a CRC that disagrees", closed(tally.lines(), tally.crc() ^ 1, 1), "part-1: its closing line tells "},
        {"another shard's closing line", closed(tally.lines(), tally.crc(), 0),
         "part-1: its closing line is shard 0/3's, its shard line 1/3's"},
        {"lines after its closing line", part + part.substr(closing), "part-1: has lines after its closing line"},
        {"a blank line", with_line_after_mark("\n"), stray},
        {"a garbage line", with_line_after_mark("garbage\n"), stray},
        {"another run's part",
         sealed(list("*.*", OPT_SORT, output_format, Shard{1, 3}, 1, RUN ^ 0x100).output, output_format),
         "part-1: is a part of another run than part-0 (run 00c0feee, not 00c0ffee)"},
    };
    for (const auto& c : cases) {
      std::string refusal;
      // Only the middle part is altered; the first and last stay good, so the refusal has to name
      // part-1.
      merge({parts[0], c.part, parts[2]}, &refusal);
      EXPECT_TRUE(refusal.starts_with(c.refusal)) << int(output_format) << ", " << c.name << ": " << refusal;
    }
  }
}

// Runs `run` as the single run and as every shard of each count, and expects
// the shards' lines together to be the single run's and each of the tally's
// `fields` to add up to the single run's.
template <typename Tally>
void expect_shards_add_up(const std::function<std::pair<Tally, std::string>(Shard)>& run,
                          std::initializer_list<uint64_t Tally::*> fields) {
  // A default Shard stands for the run that isn't split.
  const auto [single, single_output] = run(Shard{});
  for (unsigned count : SHARD_COUNTS) {
    Tally sum;
    std::multiset<std::string> lines;
    for (unsigned index = 0; index < count; ++index) {
      const auto [tally, output] = run(Shard{index, count});
      // Pointers to members let one template add up the tallies of checks and of compares; a field
      // that a caller doesn't name isn't compared.
      for (uint64_t Tally::*field : fields) sum.*field += tally.*field;
      for (const std::string& line : lines_of(output)) lines.insert(line);
    }
    // The shards' lines come in shard order and not in the single run's, so they are compared
    // without order. A line printed by two shards is still one too many.
    EXPECT_EQ(lines, lines_of(single_output)) << count;
    for (uint64_t Tally::*field : fields) EXPECT_EQ(sum.*field, single.*field) << count;
  }
}

TEST_P(Shards, ChecksSplitTheListsLinesAndAddUpToTheSingleCheck) {
  for (OptionFlags options : {OptionFlags(0), OPT_SORT, OptionFlags(OPT_SORT | OPT_LOWERCASE)}) {
    // The listing is taken before the tree is changed, and the added line is no listing line, so
    // that there is something malformed to count.
    const std::string listing = list("*.*", options, OutputFormat::plain, std::nullopt).output + "garbage\n";
    const std::function<std::pair<CheckTally, std::string>(Shard)> check = [&](Shard shard) {
      // The tree is made anew for each shard and then changed in the same way: one file gets other
      // contents and so fails, another is removed and so is missing. Every shard must see the same
      // tree, or the sums would mean nothing.
      make_tree();
      fs.rewrite("/t/a.txt", "changed");
      fs.remove("/t/sub/c.txt");
      OutputStream out(false);
      CheckRequest request{"list", "/t/", "", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
      request.shard = shard;
      size_t position = 0;
      // Serves the listing from memory in pieces of at most the size asked for; once the text is
      // used up, it gives 0 bytes. The second function goes back to the start, so the list can be
      // read more than once.
      LineStream list(
          [&](char* buffer, size_t size, size_t& got) {
            got = std::min(size, listing.size() - position);
            listing.copy(buffer, got, position);
            position += got;
            return 0;
          },
          [&] {
            position = 0;
            return 0;
          });
      CheckTally tally = check_list(request, list, out);
      out.flush();
      return std::pair{tally, fs.output};
    };
    const CheckTally single = check(Shard{}).first;
    // Without these, sums of 0 would equal a single 0 and the comparison below would prove
    // nothing.
    ASSERT_GT(single.failed, 0u);
    ASSERT_GT(single.missing, 0u);
    ASSERT_GT(single.malformed, 0u);
    expect_shards_add_up(check, {&CheckTally::ok, &CheckTally::failed, &CheckTally::missing, &CheckTally::unreadable,
                                 &CheckTally::ambiguous, &CheckTally::not_checkable, &CheckTally::malformed});
  }
}

// An audit in shards, of a listing and of an SFV file: each line of the
// single audit comes from one shard, moves whose two ends fall to different
// shards among them, and the directory that can't be read from the first;
// the counts add up, with --ignore-missing too.
TEST_P(Shards, AuditsSplitTheirLinesAndAddUpToTheSingleAudit) {
  for (OutputFormat list_format : {OutputFormat::plain, OutputFormat::sfv}) {
    make_tree();
    const std::string list_text = list("*.*", OPT_SORT, list_format, std::nullopt).output;
    for (bool ignore_missing : {false, true}) {
      const std::function<std::pair<CheckTally, std::string>(Shard)> audit = [&](Shard shard) {
        make_tree();
        // Each file goes from "many" to "moved" with its contents unchanged, "aaa" for a and so
        // on. As no two have the same contents, there are exactly 26 moves, each with one possible
        // pair of ends.
        for (char name = 'a'; name <= 'z'; ++name) {
          fs.remove(std::string("/t/sub/many/") + name);
          fs.add_file(std::string("/t/moved/") + name, std::string(3, name));
        }
        // Two listed files go without their contents turning up elsewhere, so they are missing and
        // not moved.
        fs.remove("/t/a.txt");
        fs.remove("/t/src/f.c");
        // A new file holds its own full path, which no listed file has as contents, so none of the
        // four can pass for a moved one.
        for (const char* path : {"/t/new/1", "/t/new/2", "/t/sub/3", "/t/4"}) fs.add_file(path, path);
        OutputStream out(false);
        CheckRequest request{"list", "/t/", "", ChecksumMode::binary, false, PathStyle::posix, threads_, {}};
        request.new_files = NewFileSearch{};
        request.ignore_missing = ignore_missing;
        request.shard = shard;
        size_t position = 0;
        LineStream lines(
            [&](char* buffer, size_t size, size_t& got) {
              got = std::min(size, list_text.size() - position);
              list_text.copy(buffer, got, position);
              position += got;
              return 0;
            },
            [&] {
              position = 0;
              return 0;
            });
        CheckTally tally = check_list(request, lines, out);
        out.flush();
        return std::pair{tally, fs.output};
      };
      const auto [single, single_output] = audit(Shard{});
      const std::string what = std::string(list_format == OutputFormat::sfv ? "sfv" : "listing") +
                               (ignore_missing ? ", ignoring the missing" : "");
      ASSERT_EQ(single.moved, 26u) << what << "\n" << single_output;
      ASSERT_GE(single.new_files, 4u) << what;  // SFV can't name the file with a line end
      // The two removed files are counted in one field or the other, depending on whether missing
      // files are ignored, so the sum is 2 in both passes.
      ASSERT_EQ(single.missing + single.missing_ignored, 2u) << what;
      ASSERT_EQ(single.unreadable, 1u) << what;
      // The shared helper reports just the shard count when it fails; this adds the list's format
      // and whether missing files were ignored.
      SCOPED_TRACE(what);
      expect_shards_add_up(audit, {&CheckTally::ok, &CheckTally::failed, &CheckTally::missing,
                                   &CheckTally::missing_ignored, &CheckTally::unreadable, &CheckTally::moved,
                                   &CheckTally::new_files, &CheckTally::ambiguous, &CheckTally::not_checkable});
    }
  }
}

TEST_P(Shards, ComparesSplitThePairsAndAddUpToTheSingleCompare) {
  const std::function<std::pair<CompareTally, std::string>(Shard)> compare = [&](Shard shard) {
    reset();
    for (const char* side : {"/a/", "/b/"}) {
      for (const char* name : {"same", "sub/same", "sub/deeper/same", "x", "y", "z", "EMPTY"})
        fs.add_file(side + std::string(name), name);
    }
    // Both sides start with equal contents under equal names, so these two rewrites are what makes
    // x and y differ.
    fs.rewrite("/b/x", "other");
    fs.rewrite("/b/y", "longer than before");
    fs.add_file("/a/only-a", "a");
    fs.add_file("/b/only-b", "b");
    // The same name is a file on one side and a directory with four files on the other.
    fs.add_file("/a/file-or-folder", "f");
    for (const char* name : {"one", "two", "three", "four"})
      fs.add_file("/b/file-or-folder/" + std::string(name), name);
    fs.add_directory("/b/gone");
    fs.add_file("/a/gone/inside", "i");
    // The directory disappears after it has been listed, while /a/gone still has a file in it, so
    // the walk of one side meets a directory that is no longer there. The hook has to be in place
    // before the compare starts.
    fs.after_listing["/b/gone"] = [this] { fs.remove("/b/gone"); };
    OutputStream out(false);
    WalkRequest a = walk_request({"/a/", "*.*"}, 0, {}, {});
    WalkRequest b = walk_request({"/b/", "*.*"}, 0, {}, {});
    a.stamps_when_listed = b.stamps_when_listed = true;
    // Declared outside the block because it outlives the checksums, which are gone before the
    // output is flushed and read.
    CompareTally tally;
    {
      OrderedChecksums checksums(threads_);
      tally = compare_trees(a, b, ChecksumMode::binary, out, checksums, shard);
    }
    out.flush();
    std::string output = fs.output;
    output.resize(output.rfind("compared "));  // the summary is the shard's own
    return std::pair{tally, output};
  };
  const CompareTally single = compare(Shard{}).first;
  // These make sure that the single compare has differences and one-sided or failed entries to
  // split; otherwise the sums could agree at 0.
  ASSERT_GT(single.differ, 2u);
  ASSERT_GT(single.only_in_a + single.only_in_b + single.errors, 2u);
  expect_shards_add_up(compare, {&CompareTally::compared, &CompareTally::differ, &CompareTally::only_in_a,
                                 &CompareTally::only_in_b, &CompareTally::errors});
}

// Tests written with TEST_P don't run until their suite is instantiated.
INSTANTIATE_FOR_THREAD_COUNTS(Shards);

}  // namespace

namespace {

// The shard key is the CRC-32 of the path below the start, lowercased, '/' between parts.
TEST(ShardKey, IsTheCrcOfTheFoldedPathWithSlashes) {
  // crc_hex() gives the CRC as hexadecimal text, so it is read back in base 16. The text is
  // already in lower case with '/' between its parts, the form that both styles of path must lead
  // to.
  const uint32_t expected = static_cast<uint32_t>(std::stoul(crc_hex("sub/deeper/a.txt"), nullptr, 16));
  EXPECT_EQ(shard_key("Sub/Deeper/A.TXT", PathStyle::posix), expected);
  EXPECT_EQ(shard_key("sub\\deeper/A.txt", PathStyle::windows), expected);
  // On POSIX a backslash belongs to the name.
  EXPECT_NE(shard_key("sub\\deeper\\a.txt", PathStyle::posix), expected);
  // A long path must give the CRC of its whole length, not of a part of it.
  const std::string long_path(1000, 'x');
  EXPECT_EQ(shard_key(long_path, PathStyle::posix), static_cast<uint32_t>(std::stoul(crc_hex(long_path), nullptr, 16)));
}

TEST(ShardOption, ReadsIOfNAndTheEnginesVariablesInTheirOrder) {
  const struct {
    std::string value;
    // A Slurm array index is the task ID less the minimum, divided by the step: 12 - 10 gives 2 of
    // 4, and (9 - 3) / 3 gives 2 of 3. ID 3 with step 2 falls between two tasks and is refused; ID
    // 8 gives 4, just past the last of 4 shards. Where several sets of variables are present, the
    // array goes before Open MPI's, and both Open MPI's and PMI's go before SLURM_PROCID.
    std::map<std::string, std::string> environment;
    std::string shard;  ///< "I/N", or the start of the error
  } cases[] = {
      {"0/1", {}, "0/1"},
      {"3/4", {}, "3/4"},
      {"4/4", {}, "--shard takes I/N"},
      {"1/0", {}, "--shard takes I/N"},
      {"-1/3", {}, "--shard takes I/N"},
      {"1", {}, "--shard takes I/N"},
      {"0/1000001", {}, "--shard takes I/N"},
      {"auto", {}, "--shard auto finds no shard in the environment"},
      {"auto", {{"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_COUNT", "8"}, {"SLURM_ARRAY_TASK_MIN", "0"}}, "5/8"},
      {"auto", {{"SLURM_ARRAY_TASK_ID", "12"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_MIN", "10"}}, "2/4"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_MIN", "0"}},
       "--shard auto finds SLURM_ARRAY_TASK_ID 4 outside the 4 shards"},
      // An array of 0-6:2 and one of 3-9:3.
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "4"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       "2/4"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "6"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       "3/4"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "9"},
        {"SLURM_ARRAY_TASK_COUNT", "3"},
        {"SLURM_ARRAY_TASK_MIN", "3"},
        {"SLURM_ARRAY_TASK_STEP", "3"}},
       "2/3"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "3"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       "--shard auto finds SLURM_ARRAY_TASK_ID 3 outside the 4 shards"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "8"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       "--shard auto finds SLURM_ARRAY_TASK_ID 8 outside the 4 shards"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}, {"SLURM_ARRAY_TASK_STEP", "0"}},
       "--shard auto finds SLURM_ARRAY_TASK_STEP=0, not a step"},
      {"auto",
       {{"SLURM_ARRAY_TASK_ID", "1"},
        {"SLURM_ARRAY_TASK_COUNT", "2"},
        {"OMPI_COMM_WORLD_RANK", "3"},
        {"OMPI_COMM_WORLD_SIZE", "4"}},
       "1/2"},
      {"auto",
       {{"OMPI_COMM_WORLD_RANK", "2"}, {"OMPI_COMM_WORLD_SIZE", "4"}, {"SLURM_PROCID", "0"}, {"SLURM_NTASKS", "1"}},
       "2/4"},
      {"auto", {{"PMI_RANK", "1"}, {"PMI_SIZE", "2"}, {"SLURM_PROCID", "0"}, {"SLURM_NTASKS", "1"}}, "1/2"},
      {"auto", {{"SLURM_PROCID", "3"}, {"SLURM_NTASKS", "4"}}, "3/4"},
      {"auto",
       {{"OMPI_COMM_WORLD_RANK", "x"}, {"OMPI_COMM_WORLD_SIZE", "4"}},
       "--shard auto finds OMPI_COMM_WORLD_RANK='x', not a whole number"},
      {"auto", {{"PMI_RANK", "0"}}, "--shard auto finds PMI_SIZE unset"},
  };
  for (const auto& c : cases) {
    // Clears what the case before has set, so that a variable of one case can't decide another.
    g_fake_file_system = {};
    g_fake_file_system.environment = c.environment;
    // No case expects 9/10, so a call that reports success without setting the shard shows up.
    Shard shard{9, 10};
    const std::string problem = read_shard(c.value, shard);
    const std::string read =
        problem.empty() ? std::to_string(shard.index) + "/" + std::to_string(shard.count) : problem;
    EXPECT_TRUE(read.starts_with(c.shard)) << c.value << ": " << read;
  }
  // The fake platform is a global that other tests share, so the last case's environment is taken
  // out again.
  g_fake_file_system = {};
}

TEST(ShardOption, OutputPathsPadTheShardToTheWidthOfTheLastOne) {
  // The width is that of the highest index, which is the count less 1: with 10 shards that is 9,
  // so one digit is enough, while 101 shards go up to 100 and shard 5 becomes 005. Names of equal
  // width sort as text in shard order, the order the merge wants its parts in. The placeholder is
  // filled in wherever it occurs, and a path without it stays as it is.
  const struct {
    std::string pattern;
    Shard shard;
    std::string path;
  } cases[] = {
      {"part-{shard}.lst", {3, 64}, "part-03.lst"},
      {"part-{shard}.lst", {0, 1}, "part-0.lst"},
      {"part-{shard}.lst", {9, 10}, "part-9.lst"},
      {"part-{shard}.lst", {5, 101}, "part-005.lst"},
      {"/out/{shard}/{shard}.jsonl", {12, 1000}, "/out/012/012.jsonl"},
      {"all.lst", {1, 2}, "all.lst"},
  };
  for (const auto& c : cases) EXPECT_EQ(output_path_of_shard(c.pattern, c.shard), c.path) << c.pattern;
}

}  // namespace
