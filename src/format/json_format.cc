// JSON lines: one object per line for every file and every message, and no
// header; the objects themselves are json_line.h's.
#include "format/json_line.h"
#include "format/listing_format.h"

namespace {

class JsonLinesFormat final : public ListingFormat {
 public:
  std::string header(std::string_view) const override { return ""; }
  bool names_below_top() const override { return false; }
  std::string refusal(std::string_view, PathStyle) const override { return ""; }
  std::optional<FormattedLine> special_file_line(std::string_view) const override { return std::nullopt; }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view,
                 FormattedLine& line) const override {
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
};

// A constant without state, so one serves every thread.
const JsonLinesFormat JSON_LINES_FORMAT{};

}  // namespace

const ListingFormat& json_lines_format() { return JSON_LINES_FORMAT; }
