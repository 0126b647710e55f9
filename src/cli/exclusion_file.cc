/*
 * Turns a pattern file into entries at the end of the caller's vector, one line at a time, and
 * takes them back if the reading fails partway.
 */
#include "cli/exclusion_file.h"

#include "format/escaped_line.h"
#include "format/list_lines.h"
#include "support/line_reader.h"
#include "support/path.h"
#include "support/text_lines.h"

void read_exclusion_lines(std::string_view text, std::vector<std::string>& patterns) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    // Only a '#' in the first column makes a comment: " #x" is a pattern, its leading blank
    // included.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) continue;
    patterns.emplace_back(line);
  }
}

std::string read_exclusion_file(const std::string& path, PathStyle style, std::vector<std::string>& patterns) {
  std::string full_path = path;
  SystemError error = 0;
  if (!is_absolute_path(path, style)) {
    std::string directory;
    // A failure here is kept in `error`, which skips the opening below and is reported there.
    error = get_current_directory(directory);
    full_path = make_absolute(path, directory, style, get_drive_directory);
  }
  FileHandle file;
  // A pipe or FIFO is read as its writer writes, not refused for having nothing yet.
  if (error == 0) error = open_stream_at_path(full_path, file);
  if (error != 0) return name_line("verlix: can't read the exclusion file ", path, ": " + describe_error(error));
  // Patterns from earlier options are already in the vector, so a failure cuts it back to this
  // size instead of clearing it.
  const size_t before = patterns.size();
  LineReader reader(file);
  std::string_view line;
  while (reader.next(line)) read_exclusion_lines(line, patterns);
  if (reader.too_long() || reader.error() != 0) patterns.resize(before);
  if (reader.too_long()) return too_long_list_line(path, reader.line_number());
  if (reader.error() != 0)
    return name_line("verlix: can't read the exclusion file ", path, ": " + describe_error(reader.error()));
  return "";
}
