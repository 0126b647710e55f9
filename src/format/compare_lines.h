// The lines --compare writes: one for each pair of files that differ, each
// file or directory in one tree alone, each move, and the summary. Tree A is
// the first path argument, B the second; every name is escaped as
// escaped_line.h says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// "only in A   PATH" (or B).
std::string only_in_line(bool in_a, std::string_view path);
/// "unreadable directory in A   PATH" (or B).
std::string unreadable_directory_line(bool in_a, std::string_view path);
/// "file in A, directory in B   PATH", or "directory in A, file in B   PATH".
std::string file_against_directory_line(bool file_in_a, std::string_view path);
/// "file in A, special file in B   PATH", or "special file in A, file in B   PATH".
std::string file_against_special_line(bool file_in_a, std::string_view path);
/// "differs: A -------- SIZE_A, B -------- SIZE_B   PATH": the sizes tell, neither file was read.
std::string sizes_differ_line(uint64_t size_a, uint64_t size_b, std::string_view path);
/// "differs: A CRC_A SIZE_A, B CRC_B SIZE_B   PATH".
std::string contents_differ_line(const ChecksumResult& a, const ChecksumResult& b, std::string_view path);
/// "unreadable in A (REASON)   PATH" (or B).
std::string unreadable_file_in_line(bool in_a, const ChecksumResult& result, std::string_view path);
/// "moved   FROM -> TO": a file only in A that is one only in B.
std::string moved_line(std::string_view from, std::string_view to);
/// "verlix: can't find PATTERN": a tree's path argument names nothing.
std::string nothing_found_line(std::string_view pattern);

/// What the summary of a compare counts.
struct CompareSummary {
  uint64_t compared = 0;
  uint64_t differ = 0;
  uint64_t only_in_a = 0;
  uint64_t only_in_b = 0;
  uint64_t moved = 0;
  uint64_t errors = 0;
};

/// "compared N files: N differ, N only in A, N only in B, N moved, N errors" and a line end.
std::string compare_summary_line(const CompareSummary& summary);
