/*
 * Writes the line that opens a group of a shard's part, reads such lines back, and finds the path
 * that a file's line names. The readers work on a view passed by value: the take helpers cut what
 * they match off its front and are chained with &&, so the first mismatch ends the reading while
 * the caller's view stays as it was. A reader that returns false may leave its output half filled,
 * so that output counts only on true.
 */
#include "format/part_lines.h"

#include <charconv>

#include "format/base64.h"
#include "format/line_texts.h"
#include "format/list_reader.h"
#include "support/path.h"

namespace {

// Reads a whole number at the front of `text` and moves past it.
bool take_number(std::string_view& text, unsigned& number) {
  // An unsigned from_chars takes no sign or leading blank, and a number too big for unsigned
  // fails; `text` moves only on success.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// "I/N" with I below N.
bool take_shard(std::string_view& text, ShardMark& mark) {
  // Indexes count from 0, so "2/3" is the last of three shards and "3/3" is refused, as is "0/0".
  return take_number(text, mark.index) && take(text, "/") && take_number(text, mark.count) &&
         mark.index < mark.count;
}

// The body of a JSON string as json_line writes it, up to its closing quote;
// moves past the quote.
bool take_json_string(std::string_view& text, std::string& value) {
  value.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '"': value += '"'; break;
      case '\\': value += '\\'; break;
      case '/': value += '/'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'u': {
        // Only control bytes and DEL are written as \u00XX.
        unsigned byte = 0;
        if (i + 4 >= text.size() || text.substr(i + 1, 2) != "00") return false;
        auto [end, error] = std::from_chars(text.data() + i + 3, text.data() + i + 5, byte, 16);
        // The end check refuses a pair such as "1g", where from_chars stops early without an
        // error.
        if (error != std::errc() || end != text.data() + i + 5) return false;
        value += static_cast<char>(byte);
        // Leaves i on the last digit, as the loop's own step moves past it.
        i += 4;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// {"path": "...", ...}, with the exact bytes under "path_bytes" where they are not UTF-8.
bool json_path(std::string_view line, std::string& path) {
  // The path must be the object's first key, so a group's opening line fails here.
  if (!take(line, "{\"path\": \"") || !take_json_string(line, path)) return false;
  std::string encoded;
  if (take(line, ", \"path_bytes\": \"")) return take_json_string(line, encoded) && read_base64(encoded, path);
  return true;
}

bool listing_path(std::string_view line, PathStyle style, std::string& path) {
  // A message about a directory is not checkable either, so the kind alone doesn't tell; the
  // prefix does, looked for past the backslash that marks an escaped line.
  ListedLine listed = parse_plain_line(line, style);
  // Sorted listings name an unreadable file by its full path, unsorted ones by its name alone.
  const bool names_file = listed.kind == ListedKind::file || listed.kind == ListedKind::empty_file ||
                          (listed.kind == ListedKind::not_checkable && is_absolute_path(listed.path, style) &&
                           line.substr(line.starts_with('\\')).starts_with(UNREADABLE_FILE_PREFIX));
  if (!names_file) return false;
  path = std::move(listed.path);
  return true;
}

}  // namespace

std::string shard_line(OutputFormat format, const ShardMark& mark) {
  const std::string shard = std::to_string(mark.index) + "/" + std::to_string(mark.count);
  const std::string group = std::to_string(mark.group);
  // SFV and BSD parts carry the line as a comment, such as "; Shard 2/8, group 1, sorted", so it
  // isn't read as a file.
  switch (format) {
    case OutputFormat::jsonl:
      return "{\"shard\": \"" + shard + "\", \"group\": " + group + ", \"sorted\": " +
             (mark.sorted ? "true" : "false") + "}\n";
    case OutputFormat::sfv:
      return "; Shard " + shard + ", group " + group + (mark.sorted ? ", sorted\n" : ", unsorted\n");
    case OutputFormat::bsd:
      return "# Shard " + shard + ", group " + group + (mark.sorted ? ", sorted\n" : ", unsorted\n");
    case OutputFormat::plain: break;
  }
  return "Shard " + shard + ", group " + group + (mark.sorted ? ", sorted\n" : ", unsorted\n");
}

bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark) {
  if (format == OutputFormat::jsonl) {
    if (!take(line, "{\"shard\": \"") || !take_shard(line, mark) || !take(line, "\", \"group\": ") ||
        !take_number(line, mark.group) || !take(line, ", \"sorted\": "))
      return false;
    // The whole rest is compared, so trailing text fails; the second compare keeps a damaged
    // ending from passing as unsorted.
    mark.sorted = line == "true}";
    return mark.sorted || line == "false}";
  }
  if (format == OutputFormat::sfv && !take(line, "; ")) return false;
  if (format == OutputFormat::bsd && !take(line, "# ")) return false;
  if (!take(line, "Shard ") || !take_shard(line, mark) || !take(line, ", group ") || !take_number(line, mark.group))
    return false;
  mark.sorted = line == ", sorted";
  return mark.sorted || line == ", unsorted";
}

bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path) {
  // A checksum file names a FIFO, socket or device in a comment of its own.
  const char comment = format == OutputFormat::sfv ? SFV_COMMENT : COREUTILS_COMMENT;
  // Tested before the line readers, which don't count a comment as a file; the name is taken as it
  // stands, with no unescaping.
  if ((format == OutputFormat::sfv || format == OutputFormat::bsd) && line.size() > 1 && line[0] == comment &&
      line.substr(1).starts_with(SPECIAL_FILE_COMMENT)) {
    path.assign(line.substr(1 + SPECIAL_FILE_COMMENT.size()));
    return true;
  }
  switch (format) {
    case OutputFormat::jsonl: return json_path(line, path);
    case OutputFormat::sfv: {
      ListedLine listed = parse_sfv_line(line);
      if (listed.kind != ListedKind::file) return false;
      path = std::move(listed.path);
      return true;
    }
    case OutputFormat::bsd: {
      ListedLine listed = parse_bsd_line(line);
      if (listed.kind != ListedKind::file) return false;
      path = std::move(listed.path);
      return true;
    }
    case OutputFormat::plain: break;
  }
  return listing_path(line, style, path);
}
