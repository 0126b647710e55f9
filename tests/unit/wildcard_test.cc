#include "match/wildcard.h"

#include <gtest/gtest.h>

#include "support/ascii_case.h"

namespace {

TEST(WildcardMatch, MatchesNames) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "noextension", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", ".txt", true},
      {"PC*", "pcx", true},
      {"PC*", "xpc", false},
      {"src", "Src", true},
      {"src", "src2", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c",
       "a\xc3\xa9"
       "c",
       true},  // é is one character
      {"a??c",
       "a\xc3\xa9"
       "c",
       false},
      {"a?c",
       "a\xe2\x82\xac"
       "c",
       true},  // € is one character
      {"a???c",
       "a\xe2\x82\xac"
       "c",
       false},
      {"a??c",
       "a\xc3"
       "xc",
       true},                          // a lone lead byte is one character
      {"*??", "\xe2\x82\xac", false},  // '*' never splits a character
      {"*?", "\xe2\x82\xac", true},
      {"a?c",
       "a\xed\xa0\x80"
       "c",
       false},  // a surrogate is three bytes
      {"[ab]", "[ab]", true},
      {"[ab]", "a", false},
      // A pattern byte that is only part of a character matches no part of one:
      // a lone lead or continuation byte is a character that É and € are not.
      {"\xc3*.Txt", "\xc3\x89.txt", false},
      {"\xc3?.txt", "\xc3\x89.txt", false},
      {"\xc3\x89*.Txt", "\xc3\x89.txt", true},
      {"\xc3", "\xc3\x89", false},
      {"*\x89*", "\xc3\x89", false},
      {"*\xe2*\xac", "\xe2\x82\xac\xe2\x82\xac", false},
      {"*\xe2*\xac", "\xe2\x82\xac", false},
      {"*\xac", "x\xac", true},
      {"\xe2\x82", "\xe2\x82\xac", false},  // a cut sequence is two bytes of their own
      {"\xe2\x82*", "\xe2\x82\xac", false},
      {"\xe2\x82?",
       "\xe2\x82"
       "c",
       true},
      {"\xc3*",
       "\xc3"
       "x",
       true},  // a lone byte matches the same lone byte
      {"?\x89", "\xc3\x89", false},
      {"??", "\xc3\x89", false},
      {"?", "\xc3\x89", true},
      {"*a*b*c*", "xxaxxbxxcxx", true},
      {"*a*b*c*", "xxaxxcxxbxx", false},
      {"*.", "name.", true},
      {"é*", "\xc3\x89", false},  // no folding beyond ASCII
      {"", "", true},
      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(WildcardMatch, StaysFastOnManyStars) {
  std::string name(10000, 'a');
  EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*a*b", name));
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lowercased("AZaz@[`{\xC0\xC9\xFF"), "azaz@[`{\xC0\xC9\xFF");
  EXPECT_TRUE(ascii_equal_ignoring_case("Src", "sRC"));
  EXPECT_FALSE(ascii_equal_ignoring_case("\xC9", "\xE9"));
}

}  // namespace
