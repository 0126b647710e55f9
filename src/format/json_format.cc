// JSON lines: one object per line for every file and every message, and no
// header; the objects themselves are json_line.h's.
#include "format/base64.h"
#include "format/json_line.h"
#include "format/json_reader.h"
#include "format/listing_format.h"
#include "format/part_lines.h"

namespace {

// Leaves the writing and reading of most objects to the JSON functions and recognises only
// messages and file lines itself. Unlike the checksum files, which send unreadable files and the
// walk's messages to standard error, it puts them in the report as objects of their own.
class JsonLinesFormat final : public ListingFormat {
 public:
  std::string header(std::string_view) const override { return ""; }
  bool names_below_top() const override { return false; }
  // No name is refused, since one that is not valid UTF-8 has its exact bytes in "path_bytes".
  std::string refusal(std::string_view, PathStyle) const override { return ""; }
  std::optional<FormattedLine> special_file_line(std::string_view) const override { return std::nullopt; }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view,
                 FormattedLine& line) const override {
    // The line may be one used for an earlier file, and the object is appended, so the old text
    // has to go first.
    line.clear();
    append_json_file_line(line.report, result, path);
  }
  FormattedLine missing_directory_line(std::string_view directory, SystemError error) const override {
    return FormattedLine::in_report(json_missing_directory_line(directory, error));
  }
  FormattedLine no_match_line(std::string_view pattern, std::string_view directory) const override {
    return FormattedLine::in_report(json_no_match_line(pattern, directory));
  }
  std::string message_line(std::string_view text) const override { return json_message_line(text); }

  std::string_view part_name() const override { return "a JSON-lines part"; }
  size_t header_lines() const override { return 0; }
  bool is_header_line(size_t, std::string_view) const override { return false; }
  std::string shard_line(const ShardMark& mark) const override { return json_shard_line(mark); }
  bool read_shard_line(std::string_view line, ShardMark& mark) const override {
    return read_json_shard_line(line, mark);
  }
  std::string closing_line(const PartEnd& end) const override { return json_closing_line(end); }
  bool read_closing_line(std::string_view line, PartEnd& end) const override {
    return read_json_closing_line(line, end);
  }
  bool is_part_message(std::string_view line, PathStyle) const override {
    // Looks only at the first key and the last two characters and does not parse the object, so it
    // depends on the writer's exact spacing: {"message":"x"} without the blank would not be
    // recognised.
    return (line.starts_with("{\"directory\": \"") || line.starts_with("{\"message\": \"")) && line.ends_with("\"}");
  }
  // {"path": "...", ...}, with the exact bytes under "path_bytes" where they are not UTF-8.
  bool named_path(std::string_view line, PathStyle, std::string& path) const override {
    // `line` is a copy of the view that each step shortens, so the next one goes on where the last
    // stopped.
    if (!take(line, "{\"path\": ") || !take_json_string(line, path)) return false;
    std::string encoded;
    // The decoded bytes are wanted in place of the string read above. That string is read first,
    // so `path` counts only when the result is true.
    if (take(line, ", \"path_bytes\": ")) return take_json_string(line, encoded) && read_base64(encoded, path);
    return true;
  }

 private:
  // Leaves `text` as it was on a mismatch, which lets named_path() try for "path_bytes" and still
  // accept a line without it.
  static bool take(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
  }
};

// A constant without state, so one serves every thread.
const JsonLinesFormat JSON_LINES_FORMAT{};

}  // namespace

const ListingFormat& json_lines_format() { return JSON_LINES_FORMAT; }
