// The form in which the Windows backend hands a path to the system: absolute,
// with the \\?\ prefix that lifts the length limit. Plain code with no system
// call, so every host tests it.
#pragma once

#include <string>
#include <string_view>

/// Whether `path` (every separator a backslash) is a drive's root and what
/// follows ("C:\x") or a network path ("\\server\share"), which the system
/// places nowhere else.
bool is_full_windows_path(std::u16string_view path);

/// `path` (full, every separator a backslash) with the prefix \\?\ (or
/// \\?\UNC\ for a network path), which turns off the system's own
/// normalisation and its length limit. So it is done here: doubled
/// separators made single, "." and ".." resolved, while a name that ends in a
/// dot or a blank, which that normalisation would cut, stays as it is (the
/// sorted listing opens files by their paths). A trailing separator is kept.
std::u16string prefixed_windows_path(std::u16string_view path);
