/*
 * Builds the messages about a list being read: each function hands name_line a fixed opening, the
 * list's name and a tail holding the line number or the reason.
 */
#include "format/list_lines.h"

#include "format/escaped_line.h"
#include "support/line_stream.h"

std::string malformed_list_line(std::string_view list, size_t number) {
  return name_line("verlix: ", list, std::string(":").append(std::to_string(number)) + ": malformed line skipped");
}

std::string too_long_list_line(std::string_view list, size_t number) {
  return name_line("verlix: ", list, too_long_line_text(number));
}

std::string unreadable_list_line(std::string_view list, std::string_view reason) {
  return name_line("verlix: can't read ", list, std::string(": ").append(reason));
}
