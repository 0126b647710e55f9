// Base64 (RFC 4648, with '=' padding), which JSON lines use for the exact
// bytes of a name that is not valid UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string base64(std::string_view bytes);

/// The bytes of `text`; false for anything that base64() could not have written.
bool read_base64(std::string_view text, std::string& bytes);
