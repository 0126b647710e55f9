#include "format/part_lines.h"

#include <charconv>

#include "format/base64.h"
#include "format/figures.h"
#include "format/line_texts.h"
#include "format/list_reader.h"
#include "support/path.h"

namespace {

// Reads a whole number at the front of `text` and moves past it.
bool take_number(std::string_view& text, unsigned& number) {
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
  return take_number(text, mark.index) && take(text, "/") && take_number(text, mark.count) &&
         mark.index < mark.count;
}

// Eight lower-case hex digits, as crc_digits() writes them.
bool take_crc(std::string_view& text, uint32_t& crc) {
  if (text.size() < 8) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + 8, crc, 16);
  const Digits digits = crc_digits(crc, HexCase::lower);
  if (error != std::errc() || end != text.data() + 8 || text.substr(0, 8) != std::string_view(digits)) return false;
  text.remove_prefix(8);
  return true;
}

bool take_count(std::string_view& text, uint64_t& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// The mark that a checksum file's comments begin with, "; " or "# "; empty for the other formats.
std::string_view comment_prefix(OutputFormat format) {
  switch (format) {
    case OutputFormat::sfv: return "; ";
    case OutputFormat::bsd: return "# ";
    case OutputFormat::plain:
    case OutputFormat::jsonl: break;
  }
  return "";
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
        if (error != std::errc() || end != text.data() + i + 5) return false;
        value += static_cast<char>(byte);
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
  if (!take(line, "{\"path\": \"") || !take_json_string(line, path)) return false;
  std::string encoded;
  if (take(line, ", \"path_bytes\": \"")) return take_json_string(line, encoded) && read_base64(encoded, path);
  return true;
}

bool listing_path(std::string_view line, PathStyle style, std::string& path) {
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
  const std::string run(crc_digits(mark.run, HexCase::lower));
  if (format == OutputFormat::jsonl)
    return "{\"shard\": \"" + shard + "\", \"group\": " + group + ", \"sorted\": " + (mark.sorted ? "true" : "false") +
           ", \"run\": \"" + run + "\"}\n";
  return std::string(comment_prefix(format)) + "Shard " + shard + ", group " + group +
         (mark.sorted ? ", sorted" : ", unsorted") + ", run " + run + "\n";
}

bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark) {
  if (format == OutputFormat::jsonl) {
    if (!take(line, "{\"shard\": \"") || !take_shard(line, mark) || !take(line, "\", \"group\": ") ||
        !take_number(line, mark.group) || !take(line, ", \"sorted\": "))
      return false;
    mark.sorted = take(line, "true");
    return (mark.sorted || take(line, "false")) && take(line, ", \"run\": \"") && take_crc(line, mark.run) &&
           line == "\"}";
  }
  if (!take(line, comment_prefix(format)) || !take(line, "Shard ") || !take_shard(line, mark) ||
      !take(line, ", group ") || !take_number(line, mark.group))
    return false;
  mark.sorted = take(line, ", sorted");
  return (mark.sorted || take(line, ", unsorted")) && take(line, ", run ") && take_crc(line, mark.run) && line.empty();
}

std::string closing_line(OutputFormat format, const PartEnd& end) {
  const std::string shard = std::to_string(end.index) + "/" + std::to_string(end.count);
  const std::string lines(decimal_digits(end.lines));
  const std::string crc(crc_digits(end.crc, HexCase::lower));
  if (format == OutputFormat::jsonl)
    return "{\"shard\": \"" + shard + "\", \"lines\": " + lines + ", \"crc32\": \"" + crc + "\"}\n";
  return std::string(comment_prefix(format)) + "End of shard " + shard + ": " + lines + " lines, CRC-32 " + crc + "\n";
}

bool read_closing_line(std::string_view line, OutputFormat format, PartEnd& end) {
  ShardMark shard;
  if (format == OutputFormat::jsonl) {
    if (!take(line, "{\"shard\": \"") || !take_shard(line, shard) || !take(line, "\", \"lines\": ") ||
        !take_count(line, end.lines) || !take(line, ", \"crc32\": \"") || !take_crc(line, end.crc) || line != "\"}")
      return false;
  } else if (!take(line, comment_prefix(format)) || !take(line, "End of shard ") || !take_shard(line, shard) ||
             !take(line, ": ") || !take_count(line, end.lines) || !take(line, " lines, CRC-32 ") ||
             !take_crc(line, end.crc) || !line.empty()) {
    return false;
  }
  end.index = shard.index;
  end.count = shard.count;
  return true;
}

bool is_part_message(std::string_view line, OutputFormat format, PathStyle style) {
  switch (format) {
    case OutputFormat::plain: return parse_plain_line(line, style).kind == ListedKind::not_checkable;
    case OutputFormat::jsonl:
      return (line.starts_with("{\"directory\": \"") || line.starts_with("{\"message\": \"")) && line.ends_with("\"}");
    case OutputFormat::sfv:
    case OutputFormat::bsd: break;
  }
  // A checksum file holds the messages about the command line as they are.
  for (std::string_view prefix : PLAIN_MESSAGE_PREFIXES)
    if (line.starts_with(prefix)) return true;
  return false;
}

bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path) {
  // A checksum file names a FIFO, socket or device in a comment of its own.
  const char comment = format == OutputFormat::sfv ? SFV_COMMENT : COREUTILS_COMMENT;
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
