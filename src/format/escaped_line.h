// Lines that name files, directories or patterns from outside. A name that
// holds a control character is escaped, so every line stays one line and no
// name can forge one: the line then begins with a backslash, and each name in
// it has its backslashes doubled and its control bytes written as \n, \r, \t
// or \xHH. Lines of other names are left as they are.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

/// A piece of a line: fixed text of verlix's own, or a name from outside.
struct LinePiece {
  std::string_view text;
  bool is_name = false;
};

inline LinePiece name_piece(std::string_view name) { return {name, true}; }

/// The pieces in a row and a line end, escaped as above when a name among them needs it.
std::string escaped_line(std::initializer_list<LinePiece> pieces);
/// Appends that line to `line`: for a line reused for every file, which then allocates nothing once it has grown.
void append_escaped_line(std::string& line, std::initializer_list<LinePiece> pieces);

/// "BEFORE NAME AFTER" and a line end, escaped as above when `name` needs it.
std::string name_line(std::string_view before, std::string_view name, std::string_view after);

/// "BEFORE FIRST MIDDLE SECOND" and a line end for a line that names two
/// files; both are escaped when either needs it.
std::string two_name_line(std::string_view before, std::string_view first, std::string_view middle,
                          std::string_view second);

/// Whether `name` holds a byte 0x00 to 0x1F or 0x7F and so is printed escaped.
bool needs_escaping(std::string_view name);
