// UTF-8 as names use it: where one character ends.
#pragma once

#include <cstddef>
#include <string_view>

/// Length in bytes of the character that starts `text`: the length of a valid
/// UTF-8 sequence, otherwise 1. `text` must not be empty.
size_t utf8_character_length(std::string_view text);
