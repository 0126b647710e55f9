// Lines of a text read whole: lists, listings and pattern files end their
// lines in LF or, written on Windows, in CR LF.
#pragma once

#include <string_view>

/// Takes the first line off `text` and returns it without its line end (LF,
/// or CR LF): `text` keeps what follows. A last line without LF is a line;
/// an LF at the very end begins none. Call while `text` is not empty.
std::string_view take_line(std::string_view& text);
