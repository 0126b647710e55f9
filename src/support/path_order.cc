/*
 * Compares two names byte by byte over their common length, then by what follows it; compare() is
 * the same walk with neither name a directory.
 */
#include "support/path_order.h"

#include <algorithm>

#include "support/ascii_case.h"

int PathOrder::compare(std::string_view a, std::string_view b) const { return compare_entries(a, false, b, false, 0); }

int PathOrder::compare_entries(std::string_view a, bool a_is_directory, std::string_view b, bool b_is_directory,
                               char separator) const {
  // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
  const auto byte = [&](char c) { return static_cast<unsigned char>(fold_case ? ascii_lower(c) : c); };
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = byte(a[i]), y = byte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // Past the common length: the rest of the longer name, or the separator
  // after a directory's; -1 where the path has ended.
  const auto at = [&](std::string_view name, bool is_directory, size_t i) -> int {
    if (i < name.size()) return byte(name[i]);
    if (i == name.size() && is_directory) return static_cast<unsigned char>(separator);
    return -1;
  };
  // Ends at most one past the longer name, where both give -1. With '/', directory "a" sorts after
  // file "a.b": 0x2f against 0x2e.
  for (size_t i = common;; ++i) {
    const int x = at(a, a_is_directory, i), y = at(b, b_is_directory, i);
    if (x != y) return x < y ? -1 : 1;
    if (x == -1) return 0;
  }
}
