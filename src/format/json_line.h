// The lines of the JSON listing: one JSON object per line for each file and
// each message. Strings are UTF-8; a name that is not valid UTF-8 is written
// with each invalid byte as U+FFFD and, beside it under the same key with
// "_bytes" added, as the base64 of its bytes, so every name can be recovered.
#pragma once

#include <string>
#include <string_view>

#include "checksum/checksum_result.h"

/// Appends to `text`, a line reused for every file,
/// {"path": PATH, "size": SIZE, "crc32": "%08x", "mtime": TIME, "ctime": TIME}
/// for a file read to its end, the times those of the stamp it was read at, as
/// RFC 3339 in UTC with nanoseconds (see utc_time.h), and "reused": true
/// last where the CRC came from an earlier listing;
/// {"path": PATH, "skipped": "empty"} for an empty one, and
/// {"path": PATH, "error": WHY} for one that could not be read.
void append_json_file_line(std::string& text, const ChecksumResult& result, std::string_view path);

/// {"directory": DIRECTORY, "error": "unable to locate the directory: REASON"},
/// REASON the system's text for `error`.
std::string json_missing_directory_line(std::string_view directory, SystemError error);

/// {"directory": DIRECTORY, "error": "no files matching", "pattern": PATTERN}
std::string json_no_match_line(std::string_view pattern, std::string_view directory);

/// {"message": TEXT}, for the messages about the command line.
std::string json_message_line(std::string_view text);
