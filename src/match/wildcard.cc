// Matching by the set of pattern positions reached at each name position,
// O(pattern * name) with no recursion. '*' and '?' step over whole characters
// from where they stand, so the positions reached depend on the path taken,
// and a greedy matcher that backtracks only its last '*' can miss a match.
#include "match/wildcard.h"

#include <algorithm>
#include <vector>

#include "support/ascii_case.h"
#include "support/utf8.h"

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
