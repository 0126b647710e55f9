// A reader for the flat objects of JSON lines: strings (every escape, \u
// surrogate pairs included), numbers, true, false and null; a nested object
// or array makes the line one this reader does not take.
#include "format/json_reader.h"

#include <charconv>
#include <map>

#include "format/base64.h"
#include "format/line_texts.h"
#include "format/utc_time.h"

namespace {

// A number keeps its token as text, so read_size can later take a 64-bit size exactly, and
// is_string keeps the string "true" apart from the bare word.
struct Value {
  bool is_string = false;
  std::string text;  ///< a string's bytes, or the token of a number, true, false or null
};

// Consumes a line from the front: a method that succeeds leaves rest_ just past what it took.
// Nothing rewinds after a failure, so a reader that returned false is spent.
class ObjectReader {
 public:
  explicit ObjectReader(std::string_view line) : rest_(line) {}

  /// The string at the front, its opening quote first; what follows it is then left in `rest`.
  bool read_string_at_front(std::string& text, std::string_view& rest) {
    // The reader advances its own view, so on failure `rest` stays as it was, though `text` may
    // hold the part already decoded.
    if (!read_string(text)) return false;
    rest = rest_;
    return true;
  }

  // On false, `members` may hold the pairs read before the fault, so callers must drop it.
  bool read(std::map<std::string, Value, std::less<>>& members) {
    skip_blanks();
    if (!take('{')) return false;
    skip_blanks();
    // The empty object is settled here because the loop demands a key after the brace and after
    // each comma, which is also why {"a": 1,} is refused.
    if (take('}')) return at_end();
    do {
      std::string key;
      Value value;
      skip_blanks();
      if (!read_string(key)) return false;
      skip_blanks();
      if (!take(':')) return false;
      skip_blanks();
      if (!read_value(value)) return false;
      if (!members.emplace(std::move(key), std::move(value)).second) return false;
      skip_blanks();
    } while (take(','));
    return take('}') && at_end();
  }

 private:
  bool at_end() {
    // Blanks may follow the closing brace, so a carriage return left at the end of a line does no
    // harm.
    skip_blanks();
    return rest_.empty();
  }
  void skip_blanks() {
    while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t' || rest_[0] == '\r' || rest_[0] == '\n'))
      rest_.remove_prefix(1);
  }
  bool take(char c) {
    if (!rest_.starts_with(c)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  bool read_value(Value& value) {
    if (rest_.starts_with('"')) {
      value.is_string = true;
      return read_string(value.text);
    }
    size_t end = 0;
    // The token also takes in brackets and opening braces, so a nested value fails below: [1,2]
    // gives the token [1, which is no number.
    while (end < rest_.size() && rest_[end] != ',' && rest_[end] != '}' && rest_[end] != ' ' && rest_[end] != '\t')
      ++end;
    value.text.assign(rest_.substr(0, end));
    rest_.remove_prefix(end);
    if (value.text == "true" || value.text == "false" || value.text == "null") return true;
    // The double only proves that the whole token is a number and is then dropped; one out of its
    // range, such as 1e999, fails the line.
    double number;
    auto [stop, error] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), number);
    return !value.text.empty() && error == std::errc() && stop == value.text.data() + value.text.size();
  }

  bool read_hex4(uint32_t& unit) {
    if (rest_.size() < 4) return false;
    auto [stop, error] = std::from_chars(rest_.data(), rest_.data() + 4, unit, 16);
    // from_chars stops quietly at the first character that is no hex digit, so 12g4 would pass as
    // 0x12 without the check on `stop`.
    if (error != std::errc() || stop != rest_.data() + 4) return false;
    rest_.remove_prefix(4);
    return true;
  }

  // Lead byte first, then six bits per following byte: U+20AC becomes E2 82 AC. The code must not
  // be a surrogate, which read_escape sees to.
  static void append_utf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool read_escape(std::string& text) {
    if (rest_.empty()) return false;
    const char c = rest_[0];
    rest_.remove_prefix(1);
    switch (c) {
      case '"':
      case '\\':
      case '/': text += c; return true;
      case 'b': text += '\b'; return true;
      case 'f': text += '\f'; return true;
      case 'n': text += '\n'; return true;
      case 'r': text += '\r'; return true;
      case 't': text += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    uint32_t unit;
    if (!read_hex4(unit)) return false;
    // A lone surrogate names no character.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      uint32_t low;
      if (!take('\\') || !take('u') || !read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(text, unit);
    return true;
  }

  // Decodes up to the closing quote; running out of line before it is a failure. Bytes from 0x80
  // up are copied without a check that they form valid UTF-8.
  bool read_string(std::string& text) {
    if (!take('"')) return false;
    text.clear();
    while (!rest_.empty()) {
      const char c = rest_[0];
      rest_.remove_prefix(1);
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
      // as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        text += c;
      } else if (!read_escape(text)) {
        return false;
      }
    }
    return false;
  }

  std::string_view rest_;
};

// Eight digits fill 32 bits exactly, so the value can't overflow. Both cases of hex letters are
// taken.
bool read_hex_crc(std::string_view text, uint32_t& crc) {
  if (text.size() != 8) return false;
  auto [stop, error] = std::from_chars(text.data(), text.data() + 8, crc, 16);
  return error == std::errc() && stop == text.data() + 8;
}

// The whole token must be decimal digits that fit in 64 bits: 1e3 passes read_value as a number
// but fails here, since parsing stops at the e.
bool read_size(std::string_view text, uint64_t& size) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  return error == std::errc() && stop == text.data() + text.size();
}

/// Takes `expected` from the front of `rest`; false, leaving it, when it is not there.
bool take_text(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(expected.size());
  return true;
}

/// Takes the text up to the next quote, and the quote; false when none comes.
bool take_until_quote(std::string_view& rest, std::string_view& text) {
  const size_t quote = rest.find('"');
  if (quote == std::string_view::npos) return false;
  text = rest.substr(0, quote);
  rest.remove_prefix(quote + 1);
  return true;
}

// A file's line as append_json_file_line writes it, with a path that needs no
// escape, read in one pass: a long old listing loads without building an
// object per line. False for any other line, which the general reader takes;
// for a line it takes, it gives what that reader would.
bool read_own_file_line(std::string_view rest, JsonFileLine& file) {
  std::string_view path, size, crc, modified, changed;
  // An escaped quote would end the path too early, but its backslash is then inside `path`, so the
  // search for one sends the line to the general reader. A "path_bytes" member does too, as it
  // stands where "size" is expected.
  if (!take_text(rest, "{\"path\": \"") || !take_until_quote(rest, path) || path.find('\\') != std::string_view::npos ||
      !take_text(rest, ", \"size\": "))
    return false;
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  size = rest.substr(0, comma);
  rest.remove_prefix(comma);
  if (!take_text(rest, ", \"crc32\": \"") || !take_until_quote(rest, crc) || !take_text(rest, ", \"mtime\": \"") ||
      !take_until_quote(rest, modified) || !take_text(rest, ", \"ctime\": \"") || !take_until_quote(rest, changed))
    return false;
  // Comparing the whole tail leaves extra or repeated keys to the general reader, which checks for
  // duplicates.
  if (rest != "}" && rest != ", \"reused\": true}") return false;
  // The general reader refuses raw control bytes in a string, so this pass must not accept them.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  // The two times are often one: read once.
  if (!read_size(size, file.size) || !read_hex_crc(crc, file.crc) || !read_utc_time(modified, file.modified))
    return false;
  if (changed == modified) {
    file.changed = file.modified;
  } else if (!read_utc_time(changed, file.changed)) {
    return false;
  }
  file.path.assign(path);
  return true;
}

}  // namespace

bool read_json_file_line(std::string_view line, JsonFileLine& file) {
  return read_json_listing_line(line, file) == JsonLineKind::file;
}

JsonLineKind read_json_listing_line(std::string_view line, JsonFileLine& file) {
  if (read_own_file_line(line, file)) return JsonLineKind::file;
  std::map<std::string, Value, std::less<>> members;
  if (!ObjectReader(line).read(members)) return JsonLineKind::malformed;
  // The key's presence decides, not its type: a line with "crc32": 5 goes on and ends as
  // malformed, not as other.
  if (!members.contains(JSON_CRC_KEY)) return JsonLineKind::other;
  // Gives null both for a missing key and for a value that is no string. The pointer leads into
  // `members`, which must stay unchanged while it is used.
  const auto string_of = [&](std::string_view key) -> const std::string* {
    auto found = members.find(key);
    return found != members.end() && found->second.is_string ? &found->second.text : nullptr;
  };
  const std::string bytes_key = std::string(JSON_PATH_KEY).append(JSON_BYTES_SUFFIX);
  const std::string* path = string_of(JSON_PATH_KEY);
  const std::string* path_bytes = string_of(bytes_key);
  const std::string* crc = string_of(JSON_CRC_KEY);
  const std::string* modified = string_of(JSON_MODIFIED_KEY);
  const std::string* changed = string_of(JSON_CHANGED_KEY);
  auto size = members.find(JSON_SIZE_KEY);
  // "path" is required even where "path_bytes" will replace it.
  if (path == nullptr || crc == nullptr || modified == nullptr || changed == nullptr || size == members.end() ||
      size->second.is_string)
    return JsonLineKind::malformed;
  // The comma expression copies the path and yields false, so only base64 that can't be read makes
  // the line malformed here.
  if (path_bytes != nullptr ? !read_base64(*path_bytes, file.path) : (file.path = *path, false))
    return JsonLineKind::malformed;
  // Reading stops at the first bad field, so `file` may be partly filled unless the result is
  // JsonLineKind::file.
  const bool read = read_size(size->second.text, file.size) && read_hex_crc(*crc, file.crc) &&
                    read_utc_time(*modified, file.modified) && read_utc_time(*changed, file.changed);
  return read ? JsonLineKind::file : JsonLineKind::malformed;
}

bool take_json_string(std::string_view& text, std::string& value) {
  return ObjectReader(text).read_string_at_front(value, text);
}

JsonFileNote read_json_file_note(std::string_view line, std::string& path) {
  std::map<std::string, Value, std::less<>> members;
  if (!ObjectReader(line).read(members)) return JsonFileNote::none;
  const auto has_string = [&](std::string_view key) {
    auto found = members.find(key);
    return found != members.end() && found->second.is_string;
  };
  const bool skipped = has_string(JSON_SKIPPED_KEY);
  // A directory's line has "error" but no "path", so it ends here as none, with the caller's
  // `path` untouched.
  if (!has_string(JSON_PATH_KEY) || (!skipped && !has_string(JSON_ERROR_KEY))) return JsonFileNote::none;
  const auto bytes = members.find(std::string(JSON_PATH_KEY).append(JSON_BYTES_SUFFIX));
  // Unreadable base64 is no failure here, unlike in read_json_listing_line: the note falls back to
  // the text of "path".
  if (bytes == members.end() || !bytes->second.is_string || !read_base64(bytes->second.text, path))
    path = members.find(JSON_PATH_KEY)->second.text;
  return skipped ? JsonFileNote::empty : JsonFileNote::unreadable;
}
