// The lines verlix prints for files and directories. A name that holds a
// control character is escaped, so every line stays one line and no name can
// forge one: the line then begins with a backslash, each name in it has its
// backslashes doubled and its control bytes written as \n, \r, \t or \xHH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// Sets `line` to "%08x %12llu   PATH": the CRC-32, the size (wider past 12
/// digits), the path. The line's room is kept, so a line for every file
/// allocates nothing once it has grown; so for outcome_line.
void report_line(uint32_t crc, uint64_t size, std::string_view path, std::string& line);

/// "Error encountered reading the file NAME".
std::string unreadable_file_message(std::string_view name);

/// "Skipping file NAME - size is zero bytes in length".
std::string empty_file_message(std::string_view name);

/// "Unable to locate the directory: DIRECTORY".
std::string missing_directory_message(std::string_view directory);

/// "No files matching filespec 'PATTERN' in directory DIRECTORY".
std::string no_match_message(std::string_view pattern, std::string_view directory);

/// Sets `line` to the report line for `result` with `path`, or the message
/// naming `message_name` for a file that was skipped or could not be read.
void outcome_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                  std::string& line);

/// "BEFORE NAME AFTER" for the lines of the other modes, escaped as above
/// when `name` holds a control character.
std::string name_line(std::string_view before, std::string_view name, std::string_view after);

/// Whether `name` holds a byte 0x01 to 0x1F or 0x7F and so is printed escaped.
bool needs_escaping(std::string_view name);
