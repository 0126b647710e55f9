#include "format/report_line.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>

namespace {

bool is_control(unsigned char c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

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
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          line += hex;
        } else {
          line += static_cast<char>(c);
        }
    }
  }
}

// A piece of a line: fixed text of verlix's own, or a name from outside.
struct Piece {
  std::string_view text;
  bool is_name = false;
};

Piece name(std::string_view text) { return {text, true}; }

constexpr std::string_view UNREADABLE_FILE = "Error encountered reading the file ";
constexpr std::string_view SKIPPING_FILE = "Skipping file ", EMPTY_FILE = " - size is zero bytes in length";

// Sets `line` to the pieces and a line end, keeping the room it has.
void compose_into(std::string& line, std::initializer_list<Piece> pieces) {
  bool escaped = false;
  for (const Piece& piece : pieces) escaped = escaped || (piece.is_name && needs_escaping(piece.text));
  line.clear();
  if (escaped) line += '\\';
  for (const Piece& piece : pieces) {
    if (escaped && piece.is_name) {
      append_escaped(line, piece.text);
    } else {
      line += piece.text;
    }
  }
  line += '\n';
}

std::string compose(std::initializer_list<Piece> pieces) {
  std::string line;
  compose_into(line, pieces);
  return line;
}

}  // namespace

bool needs_escaping(std::string_view text) {
  for (char byte : text)
    if (is_control(static_cast<unsigned char>(byte))) return true;
  return false;
}

void report_line(uint32_t crc, uint64_t size, std::string_view path, std::string& line) {
  char figures[48];
  int length = std::snprintf(figures, sizeof figures, "%08" PRIx32 " %12" PRIu64 "   ", crc, size);
  compose_into(line, {{std::string_view(figures, static_cast<size_t>(length))}, name(path)});
}

std::string unreadable_file_message(std::string_view file) { return compose({{UNREADABLE_FILE}, name(file)}); }

std::string empty_file_message(std::string_view file) {
  return compose({{SKIPPING_FILE}, name(file), {EMPTY_FILE}});
}

std::string missing_directory_message(std::string_view directory) {
  return compose({{"Unable to locate the directory: "}, name(directory)});
}

std::string no_match_message(std::string_view pattern, std::string_view directory) {
  return compose({{"No files matching filespec '"}, name(pattern), {"' in directory "}, name(directory)});
}

void outcome_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                  std::string& line) {
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED: return compose_into(line, {{UNREADABLE_FILE}, name(message_name)});
    case CHECKSUM_SKIPPED: return compose_into(line, {{SKIPPING_FILE}, name(message_name), {EMPTY_FILE}});
    case CHECKSUM_OK: break;
  }
  report_line(result.crc, result.size, path, line);
}

std::string name_line(std::string_view before, std::string_view file, std::string_view after) {
  return compose({{before}, name(file), {after}});
}
