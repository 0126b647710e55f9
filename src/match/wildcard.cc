// Matching over whole characters on both sides: a valid UTF-8 sequence is one
// character, any other byte one of its own, so a pattern byte never matches
// part of a character. With characters as the units, the greedy matcher that
// backtracks only to its last '*' is exact, in O(pattern * name) steps at worst.
#include "match/wildcard.h"

#include "support/ascii_case.h"
#include "support/utf8.h"

namespace {

// Whether two characters are the same, ASCII letters folded.
bool same_character(std::string_view a, std::string_view b) {
  if (a.size() == 1 && b.size() == 1) return ascii_lower(a[0]) == ascii_lower(b[0]);
  return a == b;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  size_t p = 0, n = 0;
  // Where to go on when the characters after the last '*' stop matching: the
  // pattern after that '*', against the name one character further on.
  size_t after_star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      after_star = ++p;
      star_name = n;
      continue;
    }
    const size_t name_length = utf8_character_length(name.substr(n));
    if (p < pattern.size()) {
      const size_t pattern_length = utf8_character_length(pattern.substr(p));
      if (pattern[p] == '?' || same_character(pattern.substr(p, pattern_length), name.substr(n, name_length))) {
        p += pattern_length;
        n += name_length;
        continue;
      }
    }
    if (after_star == std::string_view::npos) return false;
    star_name += utf8_character_length(name.substr(star_name));
    p = after_star;
    n = star_name;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
