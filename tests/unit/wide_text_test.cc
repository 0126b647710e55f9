/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions. Every UTF-16 string must come
 * back unchanged, so an unpaired surrogate gets three bytes of its own, as 0xD800 becomes ED A0
 * 80. Malformed UTF-8 has no such way back and turns into U+FFFD.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

namespace {

TEST(WideText, RoundTripsEveryUtf16StringIncludingLoneSurrogates) {
  // U+07FF is the last character of two bytes and U+0800 the first of three. A low surrogate
  // before a high one is no pair, so both are kept singly.
  const struct {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"plain.txt", "plain.txt"},
      {u"\u00C9lan", "\xC3\x89lan"},
      {u"\u03B1\u03B2", "\xCE\xB1\xCE\xB2"},
      {u"\u6F22\u5B57", "\xE6\xBC\xA2\xE5\xAD\x97"},
      {u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      // Unpaired surrogates, as a Windows name may hold them.
      {std::u16string{u'a', char16_t(0xD800), u'b'},
       "a\xED\xA0\x80"
       "b"},
      {std::u16string{char16_t(0xDC00)}, "\xED\xB0\x80"},
      {std::u16string{char16_t(0xDFFF), char16_t(0xD83C)}, "\xED\xBF\xBF\xED\xA0\xBC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(WideText, TurnsBytesOutsideAnySequenceIntoReplacementCharacters) {
  // Each stray byte gives one U+FFFD, not each broken sequence: the four bytes of F4 90 80 80 give
  // four.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"\xC9lan", u"\uFFFDlan"},                          // a Latin-1 byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // an overlong '/'
      {"\xE6\xBC", u"\uFFFD\uFFFD"},                      // cut short
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\x80z", u"a\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16);
}

}  // namespace
