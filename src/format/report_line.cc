/*
 * Builds each line from pieces, fixed words as they are and names through name_piece(), and hands
 * them together to the escaping functions. append_outcome_line() chooses between the report line
 * and the two messages for a file.
 */
#include "format/report_line.h"

#include <algorithm>

#include "format/escaped_line.h"
#include "format/figures.h"
#include "format/line_texts.h"

namespace {

// The size is right-aligned in 12 columns, and wider only when it has more digits.
constexpr size_t SIZE_COLUMNS = 12;
// Needs exactly SIZE_COLUMNS blanks: with fewer, the substr() below would throw for a size of 12
// digits or more.
constexpr char SIZE_BLANKS[SIZE_COLUMNS + 1] = "            ";

}  // namespace

void append_report_line(std::string& line, uint32_t crc, uint64_t size, std::string_view path) {
  const Digits size_digits = decimal_digits(size);
  // 1234 has 4 digits, so 8 blanks remain; 13 digits are held to 12 by std::min and leave none,
  // where substr(13) would throw.
  const std::string_view padding = std::string_view(SIZE_BLANKS).substr(std::min(size_digits.size, SIZE_COLUMNS));
  append_escaped_line(line,
                      {{crc_digits(crc, HexCase::lower)}, {" "}, {padding}, {size_digits}, {"   "}, name_piece(path)});
}

void append_unreadable_file_message(std::string& line, std::string_view file) {
  append_escaped_line(line, {{UNREADABLE_FILE_PREFIX}, name_piece(file)});
}

void append_empty_file_message(std::string& line, std::string_view file) {
  append_escaped_line(line, {{EMPTY_FILE_PREFIX}, name_piece(file), {EMPTY_FILE_SUFFIX}});
}

std::string missing_directory_message(std::string_view directory) {
  return escaped_line({{MISSING_DIRECTORY_PREFIX}, name_piece(directory)});
}

std::string no_match_message(std::string_view pattern, std::string_view directory) {
  return escaped_line({{NO_MATCH_PREFIX}, name_piece(pattern), {NO_MATCH_MIDDLE}, name_piece(directory)});
}

void append_outcome_line(std::string& line, const ChecksumResult& result, std::string_view path,
                         std::string_view message_name) {
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED: return append_unreadable_file_message(line, message_name);
    case CHECKSUM_SKIPPED: return append_empty_file_message(line, message_name);
    case CHECKSUM_OK: break;
  }
  // The two message cases return before this, so no CRC or size is printed for a file that was
  // skipped or not opened.
  append_report_line(line, result.crc, result.size, path);
}
