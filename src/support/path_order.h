// How the paths of one style order: byte by byte, or ignoring the case of
// ASCII letters as Windows does. Ordering each directory's entries by their
// names, a directory's as if followed by the separator, orders the paths below
// the directory as a whole: a walk in that order yields them in path order.
#pragma once

#include <string_view>

struct PathOrder {
  bool fold_case = false;

  /// Less than, equal to or greater than 0 as `a` sorts before, with or after `b`.
  int compare(std::string_view a, std::string_view b) const;
  /// As compare() of the two entries' paths below one directory: a
  /// directory's name is followed by `separator`.
  int compare_entries(std::string_view a, bool a_is_directory, std::string_view b, bool b_is_directory,
                      char separator) const;
};
