// The lines of the plain listing for files and directories, each with its
// names escaped as escaped_line.h says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// "%08x %12llu   PATH": the CRC-32, the size (wider past 12 digits), the path.
std::string report_line(uint32_t crc, uint64_t size, std::string_view path);

/// "Error encountered reading the file NAME".
std::string unreadable_file_message(std::string_view name);

/// "Skipping file NAME - size is zero bytes in length".
std::string empty_file_message(std::string_view name);

/// "Unable to locate the directory: DIRECTORY".
std::string missing_directory_message(std::string_view directory);

/// "No files matching filespec 'PATTERN' in directory DIRECTORY".
std::string no_match_message(std::string_view pattern, std::string_view directory);

/// The report line for `result` with `path`, or the message naming
/// `message_name` for a file that was skipped or could not be read.
std::string outcome_line(const ChecksumResult& result, std::string_view path, std::string_view message_name);
