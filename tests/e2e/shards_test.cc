// Shards end to end: checks and audits in shards add up to the single one,
// --output puts a part in place only once whole, --shard auto without an
// engine, the first shard alone printing what names no file, and --merge of the parts written on disk, with its
// refusals and their status. The engines themselves run in scripts/check-engines.sh.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "fixture.h"

namespace {

// lstat looks at the link itself, so a dangling symlink counts as existing. A failure of any kind,
// not only a missing name, reads as absent.
bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// The names of the hidden files that --output writes first, left in `folder`.
std::vector<std::string> partial_files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".partial")) names.push_back(name);
  }
  return names;
}

// Makes 42 files. Numbers divisible by 3 lie directly in tree/ and the rest in tree/sub/, so f3
// holds three bytes at the top and f4 four bytes in sub. f0 has no bytes, which makes it a second
// empty file besides tree/empty.
void make_tree(const ScratchTree& tree) {
  for (size_t i = 0; i < 40; ++i)
    tree.file("tree/" + std::string(i % 3 ? "sub/" : "") + "f" + std::to_string(i), std::string(i, 'x'));
  tree.file("tree/Upper.TXT", "upper");
  tree.file("tree/empty", "");
}

// The lines of `text`, each without its line end.
std::multiset<std::string> lines_of(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.insert(line);
  return lines;
}

// The parts of `shards` runs of `arguments` written with --output 'part-{shard}.lst'.
std::vector<std::string> write_parts(const ScratchTree& tree, unsigned shards, std::vector<std::string> arguments) {
  std::vector<std::string> names;
  arguments.insert(arguments.begin(), {"--output", "part-{shard}.lst", "--shard", ""});
  for (unsigned index = 0; index < shards; ++index) {
    arguments[3] = std::to_string(index) + "/" + std::to_string(shards);
    RunResult run = run_verlix(arguments, tree.root());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
    std::string name = "part-" + std::string(shards > 10 && index < 10 ? "0" : "") + std::to_string(index) + ".lst";
    EXPECT_TRUE(exists(tree.path(name))) << name;
    EXPECT_EQ(partial_files(tree.root()), std::vector<std::string>()) << name;
    names.push_back(name);
  }
  return names;
}

// The files of make_tree's tree.
std::vector<std::string> tree_files() {
  std::vector<std::string> files = {"tree/Upper.TXT", "tree/empty"};
  for (size_t i = 0; i < 40; ++i) files.push_back("tree/" + std::string(i % 3 ? "sub/" : "") + "f" + std::to_string(i));
  return files;
}

// Checks and audits in shards against the single run: each line of its
// output comes from exactly one shard, and the highest of the shards'
// statuses is its status, when files are moved and new, when some, all but
// one or all of them are gone (with --ignore-missing), and when the list
// names one file, so that every shard but one has an empty share.
TEST(Shards, ChecksInShardsGiveTheSingleChecksLinesOnceAndItsStatus) {
  const auto remove = [](const ScratchTree& tree, const std::vector<std::string>& files) {
    for (const std::string& file : files) ASSERT_EQ(unlink(tree.path(file).c_str()), 0) << file;
  };
  const auto all_but = [](const std::string& kept) {
    std::vector<std::string> files = tree_files();
    std::erase(files, kept);
    return files;
  };
  const auto move_some = [&](const ScratchTree& tree) {
    tree.directory("tree/moved");
    for (const char* name : {"sub/f1", "sub/f2", "sub/f4", "sub/f5", "f3", "f9"}) {
      const std::string from(name);
      const std::string to = "tree/moved/" + from.substr(from.find('/') + 1);
      ASSERT_EQ(rename(tree.path("tree/" + from).c_str(), tree.path(to).c_str()), 0) << from;
    }
    tree.file("tree/new", "new");
    tree.file("tree/sub/new", "sub/new");
    remove(tree, {"tree/f6"});
  };
  const struct {
    std::string name;
    std::vector<std::string> options;
    std::function<void(const ScratchTree&)> change;
    int status;  ///< the single check's
    std::string listed = "tree/";
  } cases[] = {
      {"unchanged", {"--new"}, [](const ScratchTree&) {}, 0},
      {"moved, new and gone", {"--new"}, move_some, 1},
      {"moved, new and gone, under a root", {"--new", "--root", "tree"}, move_some, 1},
      {"moved, new and gone, ignored", {"--new", "--ignore-missing"}, move_some, 1},
      {"some gone",
       {"--ignore-missing"},
       [&](const ScratchTree& tree) {
         remove(tree, {"tree/f6", "tree/sub/f1"});
       },
       0},
      {"all but one gone",
       {"--ignore-missing"},
       [&](const ScratchTree& tree) { remove(tree, all_but("tree/sub/f7")); },
       0},
      {"all gone", {"--ignore-missing"}, [&](const ScratchTree& tree) { remove(tree, tree_files()); }, 1},
      {"all gone but one moved",
       {"--ignore-missing", "--new"},
       [&](const ScratchTree& tree) {
         ASSERT_EQ(rename(tree.path("tree/sub/f7").c_str(), tree.path("tree/f7-moved").c_str()), 0);
         remove(tree, all_but("tree/sub/f7"));
       },
       1},
      {"one file listed", {}, [](const ScratchTree&) {}, 0, "tree/sub/f7"},
      {"one file listed, missing ones ignored", {"--ignore-missing"}, [](const ScratchTree&) {}, 0, "tree/sub/f7"},
      {"one file listed, gone",
       {"--ignore-missing"},
       [&](const ScratchTree& tree) { remove(tree, {"tree/sub/f7"}); },
       1,
       "tree/sub/f7"},
  };
  for (const auto& c : cases) {
    ScratchTree tree;
    make_tree(tree);
    ASSERT_EQ(run_verlix({"-s", c.listed}, tree.root(), {.standard_output = tree.path("list.lst")}).status, 0);
    c.change(tree);
    std::vector<std::string> check = {"--check", "list.lst"};
    check.insert(check.end(), c.options.begin(), c.options.end());
    const RunResult single = run_verlix(check, tree.root());
    EXPECT_EQ(single.status, c.status) << c.name << "\n" << single.output << single.errors;
    const std::multiset<std::string> single_lines = lines_of(single.output);
    for (unsigned count : {2u, 3u, 7u}) {
      std::multiset<std::string> lines;
      int highest = 0;
      for (unsigned index = 0; index < count; ++index) {
        std::vector<std::string> shard = check;
        shard.insert(shard.end(), {"--shard", std::to_string(index) + "/" + std::to_string(count)});
        const RunResult run = run_verlix(shard, tree.root());
        highest = std::max(highest, run.status);
        lines.merge(lines_of(run.output));
      }
      EXPECT_EQ(lines, single_lines) << c.name << ", " << count << " shards";
      EXPECT_EQ(highest, single.status) << c.name << ", " << count << " shards";
    }
  }
}

TEST(Shards, PartsOnDiskMergeIntoTheSingleRun) {
  ScratchTree tree;
  make_tree(tree);
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> sorted_part;  ///< the groups that come out byte for byte; all when empty
  } runs[] = {
      {{"-s", "tree/"}, {}},
      {{"--format", "sfv", "-s", "tree/"}, {}},
      {{"--format", "jsonl", "-sl", "tree/"}, {}},
      {{"-s", "tree/sub", "-r", "tree/"}, {"-s", "tree/sub"}},
      {{"-xs", "tree/"}, {}},
  };
  for (const auto& run : runs) {
    RunResult single = run_verlix(run.arguments, tree.root());
    ASSERT_EQ(single.status, 0);
    std::vector<std::string> merge = {"--merge"};
    // Each entry of runs writes the same twelve names over those of the entry before, so the merge
    // has to run before the next pass. After the loop the parts on disk are those of the -xs run.
    for (const std::string& name : write_parts(tree, 12, run.arguments)) merge.push_back(name);
    RunResult merged = run_verlix(merge, tree.root());
    EXPECT_EQ(merged.status, 0) << merged.errors;
    EXPECT_EQ(merged.errors, "");
    // An empty sorted_part means the whole merged output must equal the single run's. Otherwise
    // only the part up to the end of the sorted group has a fixed order.
    if (run.sorted_part.empty()) {
      EXPECT_EQ(merged.output, single.output) << run.arguments[0];
      continue;
    }
    // The sorted group byte for byte, then the unsorted one's lines in the parts' order.
    const size_t sorted = run_verlix(run.sorted_part, tree.root()).output.size();
    // The size in sorted comes from a full run of the sorted group alone, header included, so this
    // prefix covers the header and that group's lines.
    EXPECT_EQ(merged.output.substr(0, sorted), single.output.substr(0, sorted));
    // Multisets ignore order but keep counts, so a line lost or printed twice by the merge still
    // shows.
    std::multiset<std::string> merged_lines, single_lines;
    std::istringstream merged_rest(merged.output.substr(sorted)), single_rest(single.output.substr(sorted));
    for (std::string line; std::getline(merged_rest, line);) merged_lines.insert(line);
    for (std::string line; std::getline(single_rest, line);) single_lines.insert(line);
    EXPECT_EQ(merged_lines, single_lines);
  }
  // The first shard alone prints the lines about ignored letters (of the last run).
  EXPECT_NE(read_file(tree.path("part-00.lst")).find("Invalid option 'x' ignored\n"), std::string::npos);
  // The search text leaves out the letter, so a message about any invalid option in the second
  // part fails the test.
  EXPECT_EQ(read_file(tree.path("part-01.lst")).find("Invalid option"), std::string::npos);
}

TEST(Shards, OutputOfARunThatFailsOrIsKilledIsNeverPutInPlace) {
  ScratchTree tree;
  make_tree(tree);
  // Whole: the bytes of standard output, with {shard} as the only shard, 0.
  RunResult whole = run_verlix({"--output", "all-{shard}.lst", "-s", "tree/"}, tree.root());
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(read_file(tree.path("all-0.lst")), run_verlix({"-s", "tree/"}, tree.root()).output);
  // A command line that ends the run part-way.
  RunResult missing_path = run_verlix({"--output", "x.lst", "tree/", "-s"}, tree.root());
  EXPECT_EQ(missing_path.status, 4);
  EXPECT_EQ(missing_path.errors, "verlix: x.lst is not written, as the run did not come to its end (status 4)\n");
  EXPECT_FALSE(exists(tree.path("x.lst")));
  EXPECT_EQ(partial_files(tree.root()), std::vector<std::string>());
  // A write that fails part-way, past the file-size limit, twice: each run has a file of its own.
  RunOptions small;
  small.limits = {{RLIMIT_FSIZE, 100}};
  std::set<std::string> partial_names;
  for (int run = 0; run < 2; ++run) {
    RunResult too_big = run_verlix({"--output", "y.lst", "tree/"}, tree.root(), small);
    EXPECT_EQ(too_big.status, 5);
    const std::string before = "verlix: error writing to .y.lst.", after = ".partial: File too large\n";
    ASSERT_TRUE(too_big.errors.starts_with(before)) << too_big.errors;
    const size_t end = too_big.errors.find(after);
    ASSERT_EQ(end, before.size() + 12) << too_big.errors;
    partial_names.insert(too_big.errors.substr(before.size(), 12));
    EXPECT_FALSE(exists(tree.path("y.lst")));
    EXPECT_EQ(partial_files(tree.root()), std::vector<std::string>());
  }
  EXPECT_EQ(partial_names.size(), 2u);
  // No folder to write in.
  RunResult nowhere = run_verlix({"--output", "none/z.lst", "tree/"}, tree.root());
  EXPECT_EQ(nowhere.status, 5);
  EXPECT_EQ(nowhere.errors, "verlix: can't write a file beside none/z.lst: No such file or directory\n");
  // Killed while it waits for its list: the hidden partial file stays, the name stays free.
  tree.file("killed.sh",
            "mkfifo in.fifo\n"
            "'" VERLIX_BINARY
            "' --check - --output report.txt < in.fifo &\n"
            "pid=$!\n"
            "exec 3> in.fifo\n"
            "for i in $(seq 1 500); do compgen -G '.report.txt.*.partial' >/dev/null && break; sleep 0.02; done\n"
            "kill -9 $pid\n"
            "wait $pid 2>/dev/null\n"
            "compgen -G '.report.txt.*.partial' >/dev/null\n");
  EXPECT_EQ(std::system(("cd '" + tree.root() + "' && bash killed.sh").c_str()), 0);
  EXPECT_FALSE(exists(tree.path("report.txt")));
}

// A user who may write in a shared folder plants links under the names that
// verlix writes: the run as another user writes through none of them, and
// its file takes the name, a link there replaced.
TEST(Shards, OutputNeverWritesThroughALinkPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run verlix as user 65534 among another user's links";
  ScratchTree tree;
  make_tree(tree);
  chmod(tree.root().c_str(), 0755);
  const std::string shared = tree.path("shared");
  std::filesystem::create_directory(shared);
  chmod(shared.c_str(), 0777);
  const std::string listing = run_verlix({"-s", tree.path("tree/")}, tree.root()).output;
  for (const char* planted : {".out.lst.partial", "out.lst"}) {
    const std::string precious = tree.path("precious");
    write_file(precious, "the victim's own file\n");
    ASSERT_EQ(chown(precious.c_str(), 65534, 65534), 0);
    std::filesystem::create_symlink(precious, tree.path(std::string("shared/") + planted));
    RunOptions nobody;
    nobody.as_nobody = true;
    RunResult run = run_verlix({"--output", "out.lst", "-s", tree.path("tree/")}, shared, nobody);
    EXPECT_EQ(run.status, 0) << planted << ": " << run.errors;
    EXPECT_EQ(read_file(precious), "the victim's own file\n") << planted;
    struct stat status;
    ASSERT_EQ(lstat(tree.path("shared/out.lst").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << planted;
    EXPECT_EQ(status.st_uid, 65534u) << planted;
    EXPECT_EQ(read_file(tree.path("shared/out.lst")), listing) << planted;
    // A link planted under the old fixed name is left as it was.
    std::vector<std::string> partials = partial_files(shared);
    EXPECT_EQ(partials,
              std::string(planted) == "out.lst" ? std::vector<std::string>() : std::vector<std::string>{planted});
    for (const std::string& name : {std::string("out.lst"), std::string(planted)})
      std::filesystem::remove(shared + "/" + name);
  }
}

TEST(Shards, CommandLineRefusesWhatCanNotWork) {
  ScratchTree tree;
  make_tree(tree);
  for (const char* variable : {"SLURM_ARRAY_TASK_ID", "OMPI_COMM_WORLD_RANK", "PMI_RANK", "SLURM_PROCID"})
    unsetenv(variable);
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } refused[] = {
      {{"--shard", "auto", "tree/"},
       "verlix: --shard auto finds no shard in the environment: none of SLURM_ARRAY_TASK_ID, OMPI_COMM_WORLD_RANK, "
       "PMI_RANK or SLURM_PROCID is set\n"},
      {{"--shard", "2/2", "tree/"},
       "verlix: --shard takes I/N, the shard I of N counted from 0 (N from 1 to 1000000), or 'auto'\n"},
      {{"--shard", "0/2", "--output", "one.lst", "tree/"},
       "verlix: --output needs '{shard}' in its name when there are several shards\n"},
      {{"--shard", "0/2", "--merge", "x"}, "verlix: --shard goes with a listing, --check or --compare\n"},
      {{"--merge"}, "verlix: --merge takes the parts of a sharded run\n"},
  };
  for (const auto& c : refused) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.status, 7) << c.arguments.back();
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.output, "");
  }
}

TEST(Shards, MergeRefusesPartsWithTheirNamesAndStatusNine) {
  ScratchTree tree;
  make_tree(tree);
  const std::vector<std::string> parts = write_parts(tree, 3, {"-s", "tree/"});
  const std::string header = std::string(HEADER);
  const std::string part1 = read_file(tree.path("part-1.lst"));
  const std::string part0 = read_file(tree.path("part-0.lst"));
  // A report line of shard 0's again at the front of shard 1's.
  const size_t first_line = part0.rfind('\n', part0.find("   /")) + 1;
  const std::string repeated_line = part0.substr(first_line, part0.find('\n', first_line) + 1 - first_line);
  const size_t insert_at = part1.find('\n', part1.find("Shard")) + 1;
  write_file(tree.path("repeated.lst"), part1.substr(0, insert_at) + repeated_line + part1.substr(insert_at));
  write_file(tree.path("headless.lst"), part1.substr(header.size()));
  ASSERT_EQ(run_verlix({"--output", "sfv-{shard}.sfv", "--shard", "1/3", "--format", "sfv", "-s", "tree/"}, tree.root())
                .status,
            0);
  const std::string repeated_path = repeated_line.substr(repeated_line.find("   /") + 3);
  const struct {
    std::vector<std::string> parts;
    std::string errors;
  } cases[] = {
      {{"part-1.lst", "part-0.lst", "part-2.lst"},
       "verlix: --merge: part-1.lst: is shard 1/3 but comes in place 0: give the parts in shard order, 0 first\n"},
      {{"part-0.lst", "repeated.lst", "part-2.lst"},
       "verlix: --merge: repeated.lst: names " + repeated_path.substr(0, repeated_path.size() - 1) +
           ", which part-0.lst names too: a file is in one shard only\n"},
      {{"part-0.lst", "headless.lst", "part-2.lst"},
       "verlix: --merge: headless.lst: not a listing: it has no header\n"},
      {{"part-0.lst", "sfv-1.sfv", "part-2.lst"},
       "verlix: --merge: sfv-1.sfv: an SFV part among parts of another format (part-0.lst is a listing part)\n"},
      {{"part-0.lst", "missing.lst", "part-2.lst"},
       "verlix: --merge: missing.lst: can't be opened: No such file or directory\n"},
      // A name with a control byte can't forge a line of its own.
      {{"part-0.lst", "mis\nsing\\.lst", "part-2.lst"},
       "\\verlix: --merge: mis\\nsing\\\\.lst: can't be opened: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--merge"};
    arguments.insert(arguments.end(), c.parts.begin(), c.parts.end());
    RunResult run = run_verlix(arguments, tree.root());
    EXPECT_EQ(run.status, 9) << c.parts[1];
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(Shards, MergeRefusesAShardOfAnotherRunOrOneCutAtALineEnd) {
  ScratchTree tree;
  make_tree(tree);
  const std::vector<std::string> parts = write_parts(tree, 3, {"-s", "tree/"});
  tree.file("copy/f1", "x");
  tree.file("exclude.txt", "f1\n");
  // Shard 1 of 3 of runs that differ from the parts' in one thing each.
  const std::vector<std::string> others[] = {
      {"-s", "copy/"},
      {"-sa", "tree/"},
      {"-sl", "tree/"},
      {"-s", "tree/sub/"},
      {"-s", "tree/", "-s", "tree/"},
      {"--exclude", "f1", "-s", "tree/"},
      {"--exclude-from", "exclude.txt", "-s", "tree/"},
      {"--one-file-system", "-s", "tree/"},
  };
  for (const std::vector<std::string>& other : others) {
    std::vector<std::string> arguments = {"--output", "other-{shard}.lst", "--shard", "1/3"};
    arguments.insert(arguments.end(), other.begin(), other.end());
    ASSERT_EQ(run_verlix(arguments, tree.root()).status, 0);
    RunResult run = run_verlix({"--merge", "part-0.lst", "other-1.lst", "part-2.lst"}, tree.root());
    EXPECT_EQ(run.status, 9) << other[0] << " " << other[1];
    EXPECT_TRUE(run.errors.starts_with("verlix: --merge: other-1.lst: is a part of another run than part-0.lst (run "))
        << other[0] << " " << other[1] << ": " << run.errors;
  }
  // The same command line in another folder is the same run, whatever it finds there.
  const std::vector<std::string> same = {"--output", "../same-{shard}.lst", "--shard", "1/3", "-s", "tree/"};
  ASSERT_EQ(run_verlix(same, tree.path("copy")).status, 0);
  RunResult elsewhere = run_verlix({"--merge", "part-0.lst", "same-1.lst", "part-2.lst"}, tree.root());
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(elsewhere.errors, "");
  // Shard 1's part without its closing line, as a copy cut at a line end leaves it.
  const std::string part1 = read_file(tree.path("part-1.lst"));
  const size_t closing = part1.rfind('\n', part1.size() - 2) + 1;
  EXPECT_TRUE(part1.substr(closing).starts_with("End of shard 1/3: ")) << part1;
  write_file(tree.path("cut.lst"), part1.substr(0, closing));
  RunResult cut = run_verlix({"--merge", "part-0.lst", "cut.lst", "part-2.lst"}, tree.root());
  EXPECT_EQ(cut.status, 9);
  EXPECT_EQ(cut.errors, "verlix: --merge: cut.lst: has no closing line: the part is cut short\n");
  // --check passes over a part's own lines.
  RunResult check = run_verlix({"--check", "part-1.lst"}, tree.root());
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("malformed"), std::string::npos) << check.output;
}

// The same tree in two places, named relative and absolute, falls into the same shards.
TEST(Shards, AFilesShardDependsOnlyOnItsPathBelowThePathArgument) {
  ScratchTree tree;
  for (const char* folder : {"one/tree/", "two/deeper/tree/"})
    for (size_t i = 0; i < 30; ++i)
      tree.file(std::string(folder) + (i % 2 ? "Sub/" : "") + "file-" + std::to_string(i), std::to_string(i));
  for (unsigned index = 0; index < 3; ++index) {
    const std::string shard = std::to_string(index) + "/3";
    const std::string one = run_verlix({"--shard", shard, "-s", "one/tree/"}, tree.root()).output;
    const std::string two = run_verlix({"--shard", shard, "-s", tree.path("two/deeper/tree/")}, tree.root()).output;
    // The lines with the part of the path above the tree taken off.
    const auto below = [](std::string text, std::string top) {
      // -s shows the paths lowercased.
      for (char& c : top) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string lines;
      for (size_t at; (at = text.find(top)) != std::string::npos;) text.erase(at, top.size());
      std::istringstream stream(text);
      for (std::string line; std::getline(stream, line);)
        if (line.find("file-") != std::string::npos) lines += line + "\n";
      return lines;
    };
    const std::string listed = below(one, tree.path("one/tree/"));
    EXPECT_EQ(listed, below(two, tree.path("two/deeper/tree/"))) << shard;
    EXPECT_GT(listed.size(), 0u) << shard;
  }
}

}  // namespace
