// The wildcard matcher that directory enumeration applies to entry names.
#pragma once

#include <string_view>

/// True when `name` matches `pattern`: '*' matches any run of characters (none
/// included), '?' exactly one character (a valid UTF-8 sequence counts as one,
/// any other byte as one), every other byte itself with ASCII letters folded.
/// "*.*" matches every name. There are no other wildcards.
bool wildcard_match(std::string_view pattern, std::string_view name);
