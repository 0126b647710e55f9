#include "cli/listing_arguments.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/path.h"

namespace {

// `text` with each "HERE/" as the system joins a path to HERE, the directory
// the arguments are read from: with its own separator.
std::string joined_to(std::string_view here, std::string text) {
  const std::string from = std::string(here) + '/';
  const std::string to = std::string(here) + separator_of(native_path_style());
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Each group as "SAID|DIRECTORY|PATTERN|FLAGS" (FLAGS: a s l r d for what its
// letters ask), then "refused: LINES (STATUS)" and "named: SAID|DIRECTORY|FLAGS".
std::string told(const ListingArguments& read) {
  const auto flags = [](const ListingRequest& listing) {
    std::string letters;
    if (listing.mode == ChecksumMode::text) letters += 'a';
    if (listing.sorted) letters += 's';
    if (listing.lowercase) letters += 'l';
    if (!listing.walk.recurse) letters += 'r';
    if (listing.walk.pattern_selects_directories) letters += 'd';
    return letters;
  };
  std::string text;
  for (const ListingGroup& group : read.request.groups) {
    EXPECT_EQ(group.directory, group.listing.walk.directory);
    text += group.said_before + "|" + group.directory + "|" + group.listing.walk.pattern + "|" + flags(group.listing) +
            "\n";
  }
  if (read.request.refusal)
    text += "refused: " + *read.request.refusal + "(" + std::to_string(read.refusal_status) + ")\n";
  if (const auto& named = read.request.named)
    text += "named: " + named->said_before + "|" + named->listing.walk.directory + "|" + flags(named->listing) + "\n";
  return text;
}

TEST(ListingArguments, GroupsTheLettersWithThePathsAfterThem) {
  const struct {
    std::vector<std::string> arguments;
    bool names;  ///< with --files-from
    const char* groups;
  } cases[] = {
      {{"a", "sub/b.txt"}, false, "|/work/|a|\n|/work/sub/|b.txt|\n"},
      // Letters hold for the groups after them until others come.
      {{"-sl", "a", "/x/*.c", "-r", "b"}, false, "|/work/|a|sl\n|/x/|*.c|sl\n|/work/|b|r\n"},
      {{"-adq", "a"}, false, "Invalid option 'q' ignored\n|/work/|a|ad\n"},
      {{"-xy", "a"}, false, "Invalid option 'x' ignored\nInvalid option 'y' ignored\n|/work/|a|\n"},
      // The first path argument refused ends the groups, its letters' lines with it.
      {{"a", "-q", ".b", "c"},
       false,
       "|/work/|a|\nrefused: Invalid option 'q' ignored\nRelative paths are not supported.\n(3)\n"},
      {{"a\\\\"}, false, "refused: An invalid backslash character was detected in the filepath.\n(2)\n"},
      {{"a", "-s"}, false, "|/work/|a|\nrefused: Filepath argument missing.\n(4)\n"},
      // The names of --files-from take the last letters, without a path, but only a and l of them.
      {{}, true, "named: |/work/|\n"},
      {{"a", "-aslrdq"}, true, "|/work/|a|\nnamed: Invalid option 'q' ignored\n|/work/|al\n"},
      {{"-l", "a"}, true, "|/work/|a|l\nnamed: |/work/|l\n"},
      {{".a"}, true, "refused: Relative paths are not supported.\n(3)\n"},
  };
  for (const auto& c : cases) {
    LineStream names([](char*, size_t, size_t& got) { return got = 0, SystemError{0}; }, nullptr);
    const ListingArguments read =
        read_listing_arguments(c.arguments, Settings{}, c.names ? &names : nullptr, "/work", 0);
    EXPECT_EQ(told(read), joined_to("/work", c.groups)) << testing::PrintToString(c.arguments);
    EXPECT_EQ(read.request.current_directory, "/work");
    if (read.request.named) {
      EXPECT_EQ(read.request.named->names, &names);
    }
  }
}

TEST(ListingArguments, ResolvesFromHereWithoutACurrentDirectory) {
  const ListingArguments read = read_listing_arguments({"a/b", "/c"}, Settings{}, nullptr, "", ENOENT);
  EXPECT_EQ(told(read), joined_to(".", "|./a/|b|\n|/|c|\n"));
  EXPECT_EQ(read.request.current_directory, ".");
  EXPECT_EQ(read.request.no_current_directory, ENOENT);
}

TEST(ListingArguments, FingerprintsARunInShardsByAllThatMakesItsLines) {
  Settings settings;
  settings.shard = Shard{.index = 1, .count = 4};
  const auto fingerprint = [&settings](const std::vector<std::string>& arguments) {
    return read_listing_arguments(arguments, settings, nullptr, "/work", 0).request.fingerprint;
  };
  const uint32_t run = fingerprint({"-s", "a"});
  EXPECT_NE(run, 0u);
  EXPECT_EQ(run, fingerprint({"-s", "a"}));
  EXPECT_NE(run, fingerprint({"-sa"}));
  EXPECT_NE(run, fingerprint({"-s", "b"}));
  settings.format = OutputFormat::jsonl;
  EXPECT_NE(run, fingerprint({"-s", "a"}));
  settings.shard = std::nullopt;
  EXPECT_EQ(fingerprint({"-s", "a"}), 0u);
}

}  // namespace
