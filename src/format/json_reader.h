// Reads back the line of a file that --format jsonl wrote: its path, size,
// CRC and the times of the stamp it was read at, so a later run can compare a
// file with what an earlier listing saw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// A file read to its end, as a JSON line lists it.
struct JsonFileLine {
  std::string path;  ///< its exact bytes: those of "path_bytes" where the line has it
  uint64_t size = 0;
  uint32_t crc = 0;
  int64_t modified = 0;  ///< "mtime", in nanoseconds since 1970-01-01 00:00 UTC
  int64_t changed = 0;   ///< "ctime", likewise
};

/// Reads one line, without its line end: true, with `file` filled in, when it
/// is one JSON object holding "path" (or "path_bytes"), "size", "crc32",
/// "mtime" and "ctime", each well-formed; other keys are passed over. False
/// for every other line: a message, an empty or unreadable file, a line that
/// is not such an object, or one that names a key twice.
bool read_json_file_line(std::string_view line, JsonFileLine& file);

/// What one line of a JSON listing holds.
enum class JsonLineKind {
  file,       ///< a file read to its end, as read_json_file_line takes it
  other,      ///< a JSON object with no "crc32": a message, an empty or unreadable file, a directory's line
  malformed,  ///< anything else: not one JSON object, or a file's line with a key missing or ill-formed
};

/// Reads one line of a JSON listing, without its line end; `file` is filled
/// in for JsonLineKind::file.
JsonLineKind read_json_listing_line(std::string_view line, JsonFileLine& file);

/// What a JSON listing's line says of a file it did not read to its end.
enum class JsonFileNote {
  none,        ///< no file's line: a directory's, a message, a shard's line, or no JSON object
  empty,       ///< {"path": PATH, "skipped": ...}: listed as skipped for being empty
  unreadable,  ///< {"path": PATH, "error": ...}: it could not be read
};

/// Reads a line that read_json_listing_line() calls other, filling in `path`
/// for a note on a file.
JsonFileNote read_json_file_note(std::string_view line, std::string& path);

/// Reads the JSON string at the front of `text`, its opening quote first,
/// into `value`, and moves past its closing quote.
bool take_json_string(std::string_view& text, std::string& value);
