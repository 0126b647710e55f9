#include "format/json_line.h"

#include <cstdio>

#include "format/base64.h"
#include "format/figures.h"
#include "format/line_texts.h"
#include "format/read_failure.h"
#include "format/utc_time.h"
#include "support/utf8.h"

namespace {

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = utf8_character_length(text.substr(i));
    if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
    i += length;
  }
  return true;
}

// `text` as the inside of a JSON string: quotes, backslashes and control
// bytes escaped (DEL too, so no raw control byte reaches a terminal), valid
// UTF-8 kept, every invalid byte replaced by U+FFFD.
void append_string_body(std::string& line, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // A run of printable ASCII that needs no escape goes in whole.
    size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"' &&
           text[plain] != '\\')
      ++plain;
    if (plain > i) {
      line.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = utf8_character_length(text.substr(i));
    if (c >= 0x80) {
      line += length > 1 ? text.substr(i, length) : "\xef\xbf\xbd";
    } else if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      line += escape;
    } else {
      line += static_cast<char>(c);
    }
    i += length;
  }
}

/// One JSON object on one line, its members in the order added, appended to
/// the text given.
class JsonLine {
 public:
  explicit JsonLine(std::string& text) : text_(text), members_start_(text.size() + 1) { text_ += '{'; }

  /// Adds "key": "text", and "key_bytes": base64 when `text` is not valid UTF-8.
  JsonLine& text(std::string_view key, std::string_view text) {
    begin_member(key);
    add_string(text);
    if (!is_valid_utf8(text)) {
      begin_member(key, JSON_BYTES_SUFFIX);
      add_string(base64(text));
    }
    return *this;
  }

  JsonLine& number(std::string_view key, uint64_t value) {
    begin_member(key);
    text_.append(decimal_digits(value));
    return *this;
  }

  /// Adds "key": TIME, the time as utc_time.h writes it.
  JsonLine& time(std::string_view key, int64_t nanoseconds) {
    begin_member(key);
    text_ += '"';
    const size_t start = text_.size();
    append_utc_time(text_, nanoseconds);
    last_time_ = {nanoseconds, start, text_.size() - start};
    text_ += '"';
    return *this;
  }

  /// The same, a file's second time, which most often equals its first:
  /// that one's text is copied then.
  JsonLine& same_or_other_time(std::string_view key, int64_t nanoseconds) {
    // Through a copy: text_ may move as it grows.
    char copy[64];
    if (last_time_.length == 0 || last_time_.length > sizeof copy || last_time_.nanoseconds != nanoseconds)
      return time(key, nanoseconds);
    begin_member(key);
    text_ += '"';
    text_.copy(copy, last_time_.length, last_time_.start);
    text_.append(copy, last_time_.length);
    text_ += '"';
    return *this;
  }

  JsonLine& truth(std::string_view key) {
    begin_member(key);
    text_ += "true";
    return *this;
  }

  void end() { text_ += "}\n"; }

 private:
  void begin_member(std::string_view key, std::string_view key_suffix = {}) {
    if (text_.size() > members_start_) text_ += ", ";
    text_ += '"';
    append_string_body(text_, key);
    text_ += key_suffix;
    text_ += "\": ";
  }
  void add_string(std::string_view text) {
    text_ += '"';
    append_string_body(text_, text);
    text_ += '"';
  }

  std::string& text_;
  const size_t members_start_;  ///< where the first member goes in `text_`
  struct WrittenTime {
    int64_t nanoseconds = 0;
    size_t start = 0;
    size_t length = 0;  ///< 0: none written yet
  } last_time_;
};

}  // namespace

void append_json_file_line(std::string& text, const ChecksumResult& result, std::string_view path) {
  JsonLine line(text);
  line.text(JSON_PATH_KEY, path);
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED: return line.text("error", read_failure_text(result, FailureWording::what_failed)).end();
    case CHECKSUM_SKIPPED: return line.text("skipped", "empty").end();
    case CHECKSUM_OK: break;
  }
  line.number(JSON_SIZE_KEY, result.size)
      .text(JSON_CRC_KEY, crc_digits(result.crc, HexCase::lower))
      .time(JSON_MODIFIED_KEY, result.stamp.modified)
      .same_or_other_time(JSON_CHANGED_KEY, result.stamp.changed);
  if (result.reused) line.truth("reused");
  line.end();
}

std::string json_missing_directory_line(std::string_view directory, SystemError error) {
  std::string text;
  JsonLine(text)
      .text("directory", directory)
      .text("error", "unable to locate the directory: " + describe_error(error))
      .end();
  return text;
}

std::string json_no_match_line(std::string_view pattern, std::string_view directory) {
  std::string text;
  JsonLine(text).text("directory", directory).text("error", "no files matching").text("pattern", pattern).end();
  return text;
}

std::string json_message_line(std::string_view message) {
  std::string text;
  JsonLine(text).text("message", message).end();
  return text;
}
