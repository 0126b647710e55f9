// The lines of the plain listing for files and directories, each with its
// names escaped as escaped_line.h says. A file's line is appended to a line
// the caller reuses, so that listing a file allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// Appends "%08x %12llu   PATH": the CRC-32, the size (wider past 12 digits), the path.
void append_report_line(std::string& line, uint32_t crc, uint64_t size, std::string_view path);

/// Appends "Error encountered reading the file NAME".
void append_unreadable_file_message(std::string& line, std::string_view name);

/// Appends "Skipping file NAME - size is zero bytes in length".
void append_empty_file_message(std::string& line, std::string_view name);

/// "Unable to locate the directory: DIRECTORY".
std::string missing_directory_message(std::string_view directory);

/// "No files matching filespec 'PATTERN' in directory DIRECTORY".
std::string no_match_message(std::string_view pattern, std::string_view directory);

/// Appends the report line for `result` with `path`, or the message naming
/// `message_name` for a file that was skipped or could not be read.
void append_outcome_line(std::string& line, const ChecksumResult& result, std::string_view path,
                         std::string_view message_name);
