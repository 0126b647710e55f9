// Matching by the set of pattern positions reached at each name position,
// O(pattern * name) with no recursion. '*' and '?' step over whole characters
// from where they stand, so the positions reached depend on the path taken,
// and a greedy matcher that backtracks only its last '*' can miss a match.
#include "walk/wildcard.h"

#include <algorithm>
#include <vector>

#include "walk/ascii_case.h"

size_t utf8_character_length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned char second_min = 0x80, second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_min = 0xA0;  // no overlong forms
    if (lead == 0xED) second_max = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (text.size() < length) return 1;
  if (byte(1) < second_min || byte(1) > second_max) return 1;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 1;
  return length;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  // reached(n)[p]: the first p pattern bytes can match the first n name bytes.
  // One step moves at most MAX_STEP bytes ahead, so a window of MAX_STEP + 1
  // rows, each cleared once passed, holds every position still to come.
  constexpr size_t MAX_STEP = 4;
  const size_t width = pattern.size() + 1;
  std::vector<char> window((MAX_STEP + 1) * width, 0);
  const auto reached = [&](size_t n) { return &window[(n % (MAX_STEP + 1)) * width]; };
  reached(0)[0] = 1;
  for (size_t n = 0;; ++n) {
    char* here = reached(n);
    for (size_t p = 0; p < pattern.size(); ++p)
      if (here[p] && pattern[p] == '*') here[p + 1] = 1;  // '*' matching nothing
    if (n == name.size()) return here[pattern.size()];
    const size_t step = utf8_character_length(name.substr(n));
    bool any = false;
    for (size_t p = 0; p < pattern.size(); ++p) {
      if (!here[p]) continue;
      any = true;
      if (pattern[p] == '*') {
        reached(n + step)[p] = 1;
      } else if (pattern[p] == '?') {
        reached(n + step)[p + 1] = 1;
      } else if (ascii_lower(pattern[p]) == ascii_lower(name[n])) {
        reached(n + 1)[p + 1] = 1;
      }
    }
    std::fill(here, here + width, 0);
    // Nothing in the window ahead either once no row has been reached for a while.
    if (!any && std::all_of(window.begin(), window.end(), [](char c) { return c == 0; })) return false;
  }
}
