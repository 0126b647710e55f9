// The string table and its two kinds of keys: numbers kept through growth and
// collisions, an equal key found and never added twice, the empty key, and
// ASCII case folding that leaves every other byte as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ascii_case.h"
#include "support/string_table.h"
#include "walk/case_blind_lookup.h"

namespace {

// Every key of one length hashes alike, so each search walks the whole run.
struct CollidingKeys {
  static constexpr uint64_t word(uint64_t) { return 0; }
  // With the hash telling nothing, this comparison alone keeps keys of one length apart.
  static bool equal(std::string_view a, std::string_view b) { return a == b; }
};

// Keys of every length around the eight-byte steps, some that differ only in
// their last byte or a trailing NUL, and the empty key.
std::vector<std::string> keys(size_t count) {
  std::vector<std::string> made{"", std::string(1, '\0'), std::string(8, '\0'), "a", std::string("a\0", 2)};
  for (size_t n = 0; made.size() < count; ++n) {
    // The number at the end makes each of these keys different, while the padding varies the
    // length: 0 gives "0", 18 gives eighteen k's and "18", 20 bytes, and 19 starts again without
    // padding.
    std::string key(n % 19, 'k');
    key += std::to_string(n);
    made.push_back(key);
  }
  return made;
}

// Adds each key with twice its number as the value, and looks back only after the last one is in,
// so a number or value lost while the table grew shows up.
template <class Keys>
void expect_each_key_kept(size_t count) {
  const std::vector<std::string> all = keys(count);
  StringTable<size_t, Keys> table(0x1234);
  // Asked before anything is added: an unused place in the table must not pass for the empty key.
  EXPECT_FALSE(table.find("").has_value());
  for (size_t n = 0; n < all.size(); ++n) {
    const auto [number, added] = table.insert(all[n], 2 * n);
    ASSERT_TRUE(added) << n;
    ASSERT_EQ(number, n);
  }
  for (size_t n = 0; n < all.size(); ++n) {
    EXPECT_EQ(table.key(n), all[n]);
    EXPECT_EQ(table.find(all[n]), n) << n;
    // The second insert offers 0 as the value, but the entry must keep its first one: key 5 still
    // gives 10.
    const auto [number, added] = table.insert(all[n], 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(number, n);
    EXPECT_EQ(table.value(n), 2 * n);
  }
  EXPECT_EQ(table.size(), all.size());
  EXPECT_FALSE(table.find("not added").has_value());
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.find(all[3]).has_value());
  // Clearing starts the numbers again: this key had number 3 and now gets 0.
  EXPECT_EQ(table.insert(all[3], 5).number, 0u);
  EXPECT_EQ(table.find(all[3]), 0u);
}

TEST(StringTable, KeepsEachKeysNumberThroughGrowth) { expect_each_key_kept<ExactKeys>(20000); }

TEST(StringTable, KeepsEachKeysNumberWhereEveryHashCollides) { expect_each_key_kept<CollidingKeys>(2000); }

TEST(StringTable, FoldsTheAsciiLettersAloneInEveryBytePosition) {
  for (int byte = 0; byte < 256; ++byte)
    for (int position = 0; position < 8; ++position) {
      const uint64_t word = 0x4142434445464748u ^ (uint64_t{0x5a} << (8 * position));
      // The tested byte stands among capital letters, which must fold whatever is beside them: 'Z'
      // at position 0 gives 0x414243444546475a, and 0x616263646566677a is expected.
      const uint64_t with_byte = (word & ~(uint64_t{0xff} << (8 * position))) | (uint64_t(byte) << (8 * position));
      uint64_t expected = 0;
      // Folding one byte at a time gives the reference. The cast to unsigned char keeps a byte
      // from 0x80 up from spreading its sign into the bytes above it.
      for (int at = 0; at < 8; ++at)
        expected |= uint64_t(static_cast<unsigned char>(ascii_lower(static_cast<char>(with_byte >> (8 * at)))))
                    << (8 * at);
      ASSERT_EQ(ascii_lower_bytes(with_byte), expected) << byte << " at " << position;
    }
}

TEST(StringTable, CaseBlindKeysAreOneWhereOnlyAsciiCaseDiffers) {
  StringTable<int, AsciiCaseBlindKeys> table(7);
  // Numbers follow the order of adding, 0 to 4. Some lookups below differ from a key by 0x20
  // alone, the distance between the two cases of a letter, in bytes that are no letters: 0x80
  // against 0xa0, '@' against 0x60, '[' against '{'. They must not match.
  for (const char* key : {"Makefile.Long.Name", "\xc3\x80", "@[", "", "Z"}) table.insert(key, 0);
  const struct {
    const char* key;
    std::optional<size_t> number;
  } cases[] = {
      {"makefile.long.name", 0},
      {"MAKEFILE.LONG.NAME", 0},
      {"makefile.long.namE", 0},
      {"makefile.long.nam", {}},
      {"\xc3\x80", 1},
      {"\xc3\xa0", {}},
      {"`[", {}},
      {"@{", {}},
      {"", 3},
      {"z", 4},
      {"Z", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(table.find(c.key), c.number) << c.key;
  EXPECT_FALSE(table.insert("MAKEFILE.long.name", 1).added);
  // The spelling added first stays, whatever twin is offered later.
  EXPECT_EQ(table.key(0), "Makefile.Long.Name");
}

TEST(FoldedNames, FindsTheFirstOfCaseTwinsAndEveryOneInOrder) {
  FoldedNames names(99);
  names.add("README", EntryKind::file);
  names.add("notes", EntryKind::directory);
  names.add("readme", EntryKind::directory);
  names.add("Notes.txt", EntryKind::file);
  names.add("ReadMe", EntryKind::directory_link);

  const std::optional<FoldedNames::Match> readme = names.find("rEADME");
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->name, "README");
  EXPECT_EQ(readme->count, 3u);
  const std::vector<FoldedNames::Match> twins = names.every("readme");
  ASSERT_EQ(twins.size(), 3u);
  const std::pair<const char*, EntryKind> expected[] = {
      {"README", EntryKind::file}, {"readme", EntryKind::directory}, {"ReadMe", EntryKind::directory_link}};
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(twins[n].name, expected[n].first);
    EXPECT_EQ(twins[n].kind, expected[n].second);
    EXPECT_EQ(twins[n].count, 3u);
  }
  const std::optional<FoldedNames::Match> notes = names.find("NOTES");
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->name, "notes");
  EXPECT_EQ(notes->kind, EntryKind::directory);
  EXPECT_EQ(notes->count, 1u);
  // Whole names are compared, so "notes" does not count as a twin of "Notes.txt".
  EXPECT_EQ(names.every("notes.TXT").size(), 1u);
  EXPECT_FALSE(names.find("read").has_value());
  EXPECT_TRUE(names.every("readme2").empty());
}

}  // namespace
