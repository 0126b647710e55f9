/*
 * Writes lines in two passes over their pieces: the first looks for a name with a control byte,
 * the second copies the pieces and escapes the names if one was found. The functions that return a
 * string build on append_escaped_line, which adds to what its string already holds.
 */
#include "format/escaped_line.h"

#include <cstdio>

namespace {

// NUL as well: no name a system holds has one, but no output may carry it raw.
bool is_control(unsigned char c) { return c <= 0x1F || c == 0x7F; }

void append_escaped(std::string& line, std::string_view name) {
  for (char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (is_control(c)) {
          // Room for the backslash, the x, two digits and the closing NUL; a control byte is at
          // most 0x7F, so two digits suffice: 0x1B becomes \x1b.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          line += hex;
        } else {
          line += static_cast<char>(c);
        }
    }
  }
}

}  // namespace

bool needs_escaping(std::string_view text) {
  for (char byte : text)
    if (is_control(static_cast<unsigned char>(byte))) return true;
  return false;
}

std::string escaped_line(std::initializer_list<LinePiece> pieces) {
  std::string line;
  append_escaped_line(line, pieces);
  return line;
}

void append_escaped_line(std::string& line, std::initializer_list<LinePiece> pieces) {
  bool escaped = false;
  // One name decides for the whole line, since the leading backslash is its only mark. A backslash
  // alone does not count: a\b is printed as it is, but as a\\b beside a name that holds a newline.
  for (const LinePiece& piece : pieces) escaped = escaped || (piece.is_name && needs_escaping(piece.text));
  if (escaped) line += '\\';
  for (const LinePiece& piece : pieces) {
    if (escaped && piece.is_name) {
      append_escaped(line, piece.text);
    } else {
      line += piece.text;
    }
  }
  line += '\n';
}

std::string name_line(std::string_view before, std::string_view file, std::string_view after) {
  return escaped_line({{before}, name_piece(file), {after}});
}

std::string two_name_line(std::string_view before, std::string_view first, std::string_view middle,
                          std::string_view second) {
  return escaped_line({{before}, name_piece(first), {middle}, name_piece(second)});
}
