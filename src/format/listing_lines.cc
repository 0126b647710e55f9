/*
 * Builds two messages about the run as strings; the first takes the reason unescaped and adds its
 * own line end.
 */
#include "format/listing_lines.h"

#include "format/escaped_line.h"

std::string no_current_directory_error_line(std::string_view reason) {
  return std::string("Error encounterd with _getcwd: : ").append(reason).append("\n");
}

std::string unused_old_listing_line(std::string_view old_listing) {
  return name_line("verlix: ", old_listing, " names none of the files listed; each was read");
}
