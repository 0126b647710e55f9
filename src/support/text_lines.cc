/*
 * Cuts by views alone: the returned line points into the caller's buffer.
 */
#include "support/text_lines.h"

std::string_view take_line(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without an LF, `end + 1` would wrap to 0 and `text` would never shrink.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}
