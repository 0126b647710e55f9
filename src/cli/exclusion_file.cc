#include "cli/exclusion_file.h"

#include "support/path.h"
#include "support/text_lines.h"
#include "support/whole_file.h"

void read_exclusion_lines(std::string_view text, std::vector<std::string>& patterns) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) continue;
    patterns.emplace_back(line);
  }
}

SystemError read_exclusion_file(const std::string& path, PathStyle style, std::vector<std::string>& patterns) {
  std::string full_path = path;
  if (!is_absolute_path(path, style)) {
    std::string directory;
    if (SystemError error = get_current_directory(directory)) return error;
    full_path = make_absolute(path, directory, style, get_drive_directory);
  }
  std::string text;
  if (SystemError error = read_whole_file(full_path, text)) return error;
  read_exclusion_lines(text, patterns);
  return 0;
}
