/*
 * Loads exclusion patterns in three steps: the path is made absolute, the whole file is read into
 * memory, and only then is the text split into patterns. A failure in the first two steps
 * therefore returns before the caller's list is touched.
 */
#include "cli/exclusion_file.h"

namespace {

bool is_rooted(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return path.starts_with('/');
  // A drive prefix is enough, so "C:x" is not joined to the current directory.
  return path.starts_with('/') || path.starts_with('\\') || (path.size() >= 2 && path[1] == ':');
}

// The whole file's bytes.
SystemError read_whole_file(const std::string& path, std::string& text) {
  FileHandle file;
  if (SystemError error = open_stream_at_path(path, file)) return error;
  char block[4096];
  SystemError error = 0;
  while (true) {
    size_t got = 0;
    // End of file is a read of 0 bytes with no error; both ways out of the loop pass through
    // close_file.
    if ((error = read_file(file, block, sizeof block, got)) != 0 || got == 0) break;
    text.append(block, got);
  }
  close_file(file);
  return error;
}

}  // namespace

void read_exclusion_lines(std::string_view text, std::vector<std::string>& patterns) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // '#' counts only in the first column, so " #a" is a pattern, leading blank included.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) continue;
    patterns.emplace_back(line);
  }
}

SystemError read_exclusion_file(const std::string& path, PathStyle style, std::vector<std::string>& patterns) {
  std::string full_path = path;
  if (!is_rooted(path, style)) {
    std::string directory;
    if (SystemError error = get_current_directory(directory)) return error;
    const char separator = style == PathStyle::windows ? '\\' : '/';
    // A root such as "/" already ends in the separator and gets no second one.
    if (!directory.empty() && directory.back() != separator) directory += separator;
    full_path = directory + path;
  }
  std::string text;
  if (SystemError error = read_whole_file(full_path, text)) return error;
  read_exclusion_lines(text, patterns);
  return 0;
}
