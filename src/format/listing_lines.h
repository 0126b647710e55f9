// The lines a listing run writes on standard error between and after its
// groups' listings, about the run rather than a file.
#pragma once

#include <string>
#include <string_view>

/// "Error encounterd with _getcwd: : REASON": why the current directory, which
/// the listing's "Unable to get the current working directory" names, could not be had.
std::string no_current_directory_error_line(std::string_view reason);

/// "verlix: OLD names none of the files listed; each was read": --reuse gave no CRC.
std::string unused_old_listing_line(std::string_view old_listing);
