// The directory walk: lists every file that a pattern selects in a directory
// and, unless told otherwise, in the sub-directories that the pattern reaches.
#pragma once

#include <cstdint>
#include <string>

/// Files handed to the checksum by unsorted walks over the whole run.
extern int64_t g_file_count;

/// Walks `directory` (which ends in '/') with `pattern`, depth first, printing
/// one line or message per file; in sorted mode the files are collected
/// instead. Returns -1 when the directory can't be opened or nothing in it
/// matches, otherwise g_file_count. Never changes the current directory.
int64_t walk_directory(const std::string& directory, const std::string& pattern);
