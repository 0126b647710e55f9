// The lines verlix prints for files and directories. A name that holds a
// control character is escaped, so every line stays one line and no name can
// forge one: the line then begins with a backslash, each name in it has its
// backslashes doubled and its control bytes written as \n, \r, \t or \xHH.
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

/// "BEFORE NAME AFTER" for the lines of the other modes, escaped as above
/// when `name` holds a control character.
std::string name_line(std::string_view before, std::string_view name, std::string_view after);

/// "BEFORE FIRST MIDDLE SECOND" for a line that names two files; both are
/// escaped when either holds a control character.
std::string two_name_line(std::string_view before, std::string_view first, std::string_view middle,
                          std::string_view second);

/// Whether `name` holds a byte 0x00 to 0x1F or 0x7F and so is printed escaped.
bool needs_escaping(std::string_view name);
