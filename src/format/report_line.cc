#include "format/report_line.h"

#include <cinttypes>
#include <cstdio>

#include "format/escaped_line.h"
#include "format/line_texts.h"

std::string report_line(uint32_t crc, uint64_t size, std::string_view path) {
  char figures[48];
  int length = std::snprintf(figures, sizeof figures, "%08" PRIx32 " %12" PRIu64 "   ", crc, size);
  return escaped_line({{std::string_view(figures, static_cast<size_t>(length))}, name_piece(path)});
}

std::string unreadable_file_message(std::string_view file) {
  return escaped_line({{UNREADABLE_FILE_PREFIX}, name_piece(file)});
}

std::string empty_file_message(std::string_view file) {
  return escaped_line({{EMPTY_FILE_PREFIX}, name_piece(file), {EMPTY_FILE_SUFFIX}});
}

std::string missing_directory_message(std::string_view directory) {
  return escaped_line({{MISSING_DIRECTORY_PREFIX}, name_piece(directory)});
}

std::string no_match_message(std::string_view pattern, std::string_view directory) {
  return escaped_line({{NO_MATCH_PREFIX}, name_piece(pattern), {NO_MATCH_MIDDLE}, name_piece(directory)});
}

std::string outcome_line(const ChecksumResult& result, std::string_view path, std::string_view message_name) {
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED: return unreadable_file_message(message_name);
    case CHECKSUM_SKIPPED: return empty_file_message(message_name);
    case CHECKSUM_OK: break;
  }
  return report_line(result.crc, result.size, path);
}
