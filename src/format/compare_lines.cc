/*
 * Words the results of a compare with the finding and its figures first and the path after them.
 * Both lines for files that differ go through differs_line(), which takes the CRCs as text so that
 * dashes can stand in for them. Figures are printed into fixed buffers, but paths go only to the
 * escaping helpers, so a long path can't be cut off.
 */
#include "format/compare_lines.h"

#include <cinttypes>
#include <cstdio>

#include "format/escaped_line.h"
#include "format/read_failure.h"

namespace {

// "differs: A CRC SIZE, B CRC SIZE   PATH", with CRCs not read as dashes.
std::string differs_line(const char* crc_a, uint64_t size_a, const char* crc_b, uint64_t size_b,
                         std::string_view path) {
  // Large enough for two sizes of 20 digits: with eight characters for each CRC the text comes to
  // 76 and its terminating zero. A longer CRC text would need this checked again.
  char text[128];
  std::snprintf(text, sizeof text, "differs: A %s %" PRIu64 ", B %s %" PRIu64 "   ", crc_a, size_a, crc_b, size_b);
  return name_line(text, path, "");
}

}  // namespace

std::string only_in_line(bool in_a, std::string_view path) {
  return name_line(in_a ? "only in A   " : "only in B   ", path, "");
}

std::string unreadable_directory_line(bool in_a, std::string_view path) {
  return name_line(in_a ? "unreadable directory in A   " : "unreadable directory in B   ", path, "");
}

std::string file_against_directory_line(bool file_in_a, std::string_view path) {
  return name_line(file_in_a ? "file in A, directory in B   " : "directory in A, file in B   ", path, "");
}

std::string file_against_special_line(bool file_in_a, std::string_view path) {
  return name_line(file_in_a ? "file in A, special file in B   " : "special file in A, file in B   ", path, "");
}

std::string sizes_differ_line(uint64_t size_a, uint64_t size_b, std::string_view path) {
  // Eight dashes, as wide as a CRC.
  return differs_line("--------", size_a, "--------", size_b, path);
}

std::string contents_differ_line(const ChecksumResult& a, const ChecksumResult& b, std::string_view path) {
  // Eight digits and the terminating zero; a CRC of 0x1a2b is written as "00001a2b".
  char crc_a[9];
  char crc_b[9];
  std::snprintf(crc_a, sizeof crc_a, "%08" PRIx32, a.crc);
  std::snprintf(crc_b, sizeof crc_b, "%08" PRIx32, b.crc);
  return differs_line(crc_a, a.size, crc_b, b.size, path);
}

std::string unreadable_file_in_line(bool in_a, const ChecksumResult& result, std::string_view path) {
  // The reason becomes part of the text before the name, so only the path is handed over as a name
  // to escape.
  const std::string label = std::string(in_a ? "unreadable in A (" : "unreadable in B (")
                                .append(read_failure_text(result, FailureWording::reason))
                                .append(")   ");
  return name_line(label, path, "");
}

std::string moved_line(std::string_view from, std::string_view to) {
  return two_name_line("moved   ", from, " -> ", to);
}

std::string nothing_found_line(std::string_view pattern) { return name_line("verlix: can't find ", pattern, ""); }

std::string compare_summary_line(const CompareSummary& summary) {
  // The fixed words take 66 characters and six counts of up to 20 digits take 120, so the longest
  // summary needs 187 with its terminating zero. Another count means adding up again.
  char text[200];
  std::snprintf(text, sizeof text,
                "compared %" PRIu64 " files: %" PRIu64 " differ, %" PRIu64 " only in A, %" PRIu64 " only in B, %" PRIu64
                " moved, %" PRIu64 " errors\n",
                summary.compared, summary.differ, summary.only_in_a, summary.only_in_b, summary.moved, summary.errors);
  return text;
}
