#include "format/list_reader.h"

#include "format/json_reader.h"
#include "format/line_texts.h"
#include "format/part_lines.h"
#include "support/path.h"
#include "support/text_lines.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Eight hex digits; `lowercase_only` for the listing, which prints no other.
bool read_crc(std::string_view text, bool lowercase_only, uint32_t& crc) {
  if (text.size() != 8) return false;
  crc = 0;
  for (char c : text) {
    int value = hex_value(c);
    if (value < 0 || (lowercase_only && c >= 'A' && c <= 'F')) return false;
    crc = (crc << 4) | static_cast<uint32_t>(value);
  }
  return true;
}

// Undoes the escaping of a name on a line that began with a backslash.
bool unescape(std::string_view text, std::string& name) {
  name.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': name += '\\'; break;
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      case 't': name += '\t'; break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        // No name holds a NUL: the system would read the name only up to it.
        if (high < 0 || low < 0 || high + low == 0) return false;
        name += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// A name as printed: escaped when the line began with a backslash.
bool take_name(std::string_view text, bool escaped, std::string& name) {
  if (text.empty()) return false;
  if (escaped) return unescape(text, name);
  name.assign(text);
  return true;
}

// "%08x %12llu   PATH": the size right-aligned in 12 columns, or wider unpadded.
bool parse_report_line(std::string_view line, bool escaped, ListedLine& listed) {
  if (line.size() < 8 + 1 + 12 + 3 + 1 || line[8] != ' ') return false;
  if (!read_crc(line.substr(0, 8), true, listed.crc)) return false;
  std::string_view rest = line.substr(9);
  size_t spaces = rest.find_first_not_of(' ');
  if (spaces == std::string_view::npos) return false;
  size_t digits_end = spaces;
  while (digits_end < rest.size() && rest[digits_end] >= '0' && rest[digits_end] <= '9') ++digits_end;
  if (digits_end == rest.size() || digits_end == spaces) return false;
  if (!(digits_end == 12 || (digits_end > 12 && spaces == 0)) || digits_end > 20) return false;
  listed.size = 0;
  for (char digit : rest.substr(spaces, digits_end - spaces)) {
    uint64_t next = listed.size * 10 + static_cast<uint64_t>(digit - '0');
    if (next / 10 != listed.size) return false;
    listed.size = next;
  }
  if (rest.substr(digits_end, 3) != "   ") return false;
  listed.has_size = true;
  return take_name(rest.substr(digits_end + 3), escaped, listed.path);
}

ListedLine with_kind(ListedKind kind) {
  ListedLine listed;
  listed.kind = kind;
  return listed;
}

// A NUL would cut a name where the system reads it, so a line that holds
// one names no file, whatever else it says.
bool holds_nul(std::string_view line) { return line.find('\0') != std::string_view::npos; }

}  // namespace

ListedLine parse_plain_line(std::string_view line, PathStyle style) {
  if (holds_nul(line)) return with_kind(ListedKind::malformed);
  if (line == PLAIN_HEADER_TITLE || line == PLAIN_HEADER_RULE) return with_kind(ListedKind::ignored);
  // A sharded listing opens each group with its shard's line and ends with its closing line.
  if (ShardMark mark; read_comment_shard_line(line, "", mark)) return with_kind(ListedKind::ignored);
  if (PartEnd end; read_comment_closing_line(line, "", end)) return with_kind(ListedKind::ignored);
  const bool escaped = line.starts_with('\\');
  if (escaped) line.remove_prefix(1);
  ListedLine listed;
  // A file's line begins with its CRC in lower-case hex, which no message does.
  if (!line.empty() && ((line[0] >= '0' && line[0] <= '9') || (line[0] >= 'a' && line[0] <= 'f'))) {
    if (!parse_report_line(line, escaped, listed) || !is_absolute_path(listed.path, style))
      return with_kind(ListedKind::malformed);
    listed.kind = ListedKind::file;
    return listed;
  }
  if (line.starts_with(UNREADABLE_FILE_PREFIX)) {
    if (!take_name(line.substr(UNREADABLE_FILE_PREFIX.size()), escaped, listed.path))
      return with_kind(ListedKind::malformed);
    listed.kind = ListedKind::not_checkable;
    return listed;
  }
  if (line.starts_with(EMPTY_FILE_PREFIX) && line.ends_with(EMPTY_FILE_SUFFIX)) {
    std::string_view name =
        line.substr(EMPTY_FILE_PREFIX.size(), line.size() - EMPTY_FILE_PREFIX.size() - EMPTY_FILE_SUFFIX.size());
    if (!take_name(name, escaped, listed.path)) return with_kind(ListedKind::malformed);
    // Unsorted listings name the file alone, which says too little to find it.
    if (!is_absolute_path(listed.path, style)) {
      listed.kind = ListedKind::not_checkable;
      return listed;
    }
    listed.kind = ListedKind::empty_file;
    listed.has_size = true;
    return listed;
  }
  for (std::string_view prefix : PLAIN_MESSAGE_PREFIXES)
    if (line.starts_with(prefix)) return with_kind(ListedKind::not_checkable);
  return with_kind(ListedKind::malformed);
}

ListedLine parse_sfv_line(std::string_view line) {
  if (holds_nul(line)) return with_kind(ListedKind::malformed);
  if (line.starts_with(SFV_COMMENT) || line.find_first_not_of(" \t") == std::string_view::npos)
    return with_kind(ListedKind::ignored);
  size_t end = line.find_last_not_of(" \t") + 1;
  size_t field = line.find_last_of(" \t", end - 1);
  if (field == std::string_view::npos) return with_kind(ListedKind::malformed);
  ListedLine listed;
  if (!read_crc(line.substr(field + 1, end - field - 1), false, listed.crc)) return with_kind(ListedKind::malformed);
  size_t name_end = line.find_last_not_of(" \t", field);
  if (name_end == std::string_view::npos) return with_kind(ListedKind::malformed);
  listed.path.assign(line.substr(0, name_end + 1));
  listed.kind = ListedKind::file;
  return listed;
}

namespace {

// A comment or a blank line of coreutils' forms.
bool says_nothing(std::string_view line) {
  return line.starts_with(COREUTILS_COMMENT) || line.find_first_not_of(" \t") == std::string_view::npos;
}

// Takes off the backslash that begins a line whose name is escaped.
bool take_escape_mark(std::string_view& line) {
  if (!line.starts_with('\\')) return false;
  line.remove_prefix(1);
  return true;
}

}  // namespace

ListedLine parse_checksum_first_line(std::string_view line) {
  if (holds_nul(line)) return with_kind(ListedKind::malformed);
  if (says_nothing(line)) return with_kind(ListedKind::ignored);
  const bool escaped = take_escape_mark(line);
  ListedLine listed;
  if (line.size() < 8 + 2 || line[8] != ' ' || (line[9] != ' ' && line[9] != CHECKSUM_FIRST_BINARY_MARK) ||
      !read_crc(line.substr(0, 8), false, listed.crc) || !take_name(line.substr(10), escaped, listed.path))
    return with_kind(ListedKind::malformed);
  listed.kind = ListedKind::file;
  return listed;
}

ListedLine parse_bsd_line(std::string_view line) {
  if (holds_nul(line)) return with_kind(ListedKind::malformed);
  if (says_nothing(line)) return with_kind(ListedKind::ignored);
  const bool escaped = take_escape_mark(line);
  // The name may hold ") = " itself; the CRC's hex digits never do.
  const size_t middle = line.rfind(BSD_TAG_MIDDLE);
  ListedLine listed;
  if (!line.starts_with(BSD_TAG_PREFIX) || middle == std::string_view::npos || middle < BSD_TAG_PREFIX.size() ||
      !read_crc(line.substr(middle + BSD_TAG_MIDDLE.size()), false, listed.crc) ||
      !take_name(line.substr(BSD_TAG_PREFIX.size(), middle - BSD_TAG_PREFIX.size()), escaped, listed.path))
    return with_kind(ListedKind::malformed);
  listed.kind = ListedKind::file;
  return listed;
}

ListedLine parse_json_line(std::string_view line, PathStyle style) {
  if (ShardMark mark; read_json_shard_line(line, mark)) return with_kind(ListedKind::ignored);
  if (PartEnd end; read_json_closing_line(line, end)) return with_kind(ListedKind::ignored);
  JsonFileLine file;
  ListedLine listed;
  switch (read_json_listing_line(line, file)) {
    case JsonLineKind::malformed: return with_kind(ListedKind::malformed);
    case JsonLineKind::file:
      listed.kind = ListedKind::file;
      listed.path = std::move(file.path);
      listed.crc = file.crc;
      listed.size = file.size;
      listed.has_size = true;
      listed.modified = file.modified;
      listed.has_modified = true;
      break;
    case JsonLineKind::other:
      switch (read_json_file_note(line, listed.path)) {
        case JsonFileNote::none: return with_kind(ListedKind::not_checkable);
        case JsonFileNote::empty:
          listed.kind = ListedKind::empty_file;
          listed.has_size = true;
          break;
        case JsonFileNote::unreadable: listed.kind = ListedKind::not_checkable; break;
      }
      break;
  }
  // A NUL would cut the name where the system reads it.
  if (holds_nul(listed.path) || !is_absolute_path(listed.path, style)) return with_kind(ListedKind::malformed);
  return listed;
}

ListedLine parse_list_line(std::string_view line, ListForm form, PathStyle style) {
  switch (form) {
    case ListForm::plain: return parse_plain_line(line, style);
    case ListForm::json_lines: return parse_json_line(line, style);
    case ListForm::sfv: return parse_sfv_line(line);
    case ListForm::checksum_first: return parse_checksum_first_line(line);
    case ListForm::bsd_tags: return parse_bsd_line(line);
  }
  return with_kind(ListedKind::malformed);
}

std::optional<ListForm> form_told_by(std::string_view line, PathStyle style) {
  if (says_nothing(line)) return std::nullopt;
  if (line.starts_with('{') && parse_json_line(line, style).kind != ListedKind::malformed) return ListForm::json_lines;
  const ListedKind kind = parse_plain_line(line, style).kind;
  if (kind != ListedKind::malformed && (kind != ListedKind::ignored || line == PLAIN_HEADER_TITLE))
    return ListForm::plain;
  if (parse_bsd_line(line).kind == ListedKind::file) return ListForm::bsd_tags;
  if (parse_checksum_first_line(line).kind != ListedKind::file) return ListForm::sfv;
  // "CRC  NAME" reads as an SFV line too when NAME ends in eight hex
  // digits after a blank: a later line may tell.
  if (parse_sfv_line(line).kind != ListedKind::file) return ListForm::checksum_first;
  return std::nullopt;
}

ListForm detect_list_form(std::string_view text, PathStyle style) {
  while (!text.empty())
    if (const std::optional<ListForm> form = form_told_by(take_line(text), style)) return *form;
  return ListForm::sfv;
}
