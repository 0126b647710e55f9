/*
 * Builds the lines that checksum file formats share, leaving the entry layout and the comment mark
 * to the derived format. Entries and special file notes go into the report, problems into
 * messages, so the report holds only what that format can carry.
 */
#include "format/checksum_file_format.h"

#include "format/line_texts.h"
#include "format/report_line.h"

void ChecksumFileFormat::file_line(const ChecksumResult& result, std::string_view name, std::string_view,
                                   FormattedLine& line) const {
  // The entry is appended, so text left from an earlier file would stay in front of it.
  line.clear();
  if (result.outcome == CHECKSUM_OPEN_FAILED) {
    append_unreadable_file_message(line.message, name);
    line.leaves_out = true;
    return;
  }
  // An empty file is listed with the CRC of nothing, as the other tools list it.
  append_entry(line.report, name, result.outcome == CHECKSUM_OK ? result.crc : 0u);
}

FormattedLine ChecksumFileFormat::missing_directory_line(std::string_view directory, SystemError) const {
  return FormattedLine::on_standard_error(missing_directory_message(directory), true);
}

FormattedLine ChecksumFileFormat::no_match_line(std::string_view pattern, std::string_view directory) const {
  return FormattedLine::on_standard_error(no_match_message(pattern, directory), false);
}

// Using the format's own mark makes the note a comment in the written file.
std::optional<FormattedLine> ChecksumFileFormat::special_file_line(std::string_view name) const {
  return FormattedLine::in_report(std::string(1, comment_mark()).append(SPECIAL_FILE_COMMENT).append(name) + "\n");
}
