// The wildcard matcher that directory enumeration applies to entry names.
#pragma once

#include <string_view>

/// True when `name` matches `pattern`. Both are read as characters: a valid
/// UTF-8 sequence is one, any other byte is one of its own. '*' matches any run
/// of characters (none included), '?' exactly one character, and every other
/// character the same character, ASCII letters folded; so a byte that is part
/// of a sequence on one side never matches part of one on the other. "*.*"
/// matches every name. There are no other wildcards.
bool wildcard_match(std::string_view pattern, std::string_view name);
