// The messages on standard error about a list verlix reads, the same for
// each: a checksum list for --check, the names of --files-from, the old
// listing of --reuse. The list's name is escaped as escaped_line.h says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// "verlix: LIST:NUMBER: malformed line skipped"
std::string malformed_list_line(std::string_view list, size_t number);
/// "verlix: LIST" and the reason that its line NUMBER ended the reading.
std::string too_long_list_line(std::string_view list, size_t number);
/// "verlix: can't read LIST: REASON"
std::string unreadable_list_line(std::string_view list, std::string_view reason);
