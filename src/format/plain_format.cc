// The plain listing: two header lines, a report line or a message per file,
// and the directory messages, all on standard output.
#include "format/line_texts.h"
#include "format/listing_format.h"
#include "format/report_line.h"

namespace {

class PlainFormat final : public ListingFormat {
 public:
  std::string header(std::string_view) const override {
    return std::string(PLAIN_HEADER_TITLE).append("\n").append(PLAIN_HEADER_RULE).append("\n");
  }
  bool names_below_top() const override { return false; }
  std::string refusal(std::string_view, PathStyle) const override { return ""; }
  std::optional<FormattedLine> special_file_line(std::string_view) const override { return std::nullopt; }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                 FormattedLine& line) const override {
    line.clear();
    append_outcome_line(line.report, result, path, message_name);
  }
  FormattedLine missing_directory_line(std::string_view directory, SystemError) const override {
    return FormattedLine::in_report(missing_directory_message(directory));
  }
  FormattedLine no_match_line(std::string_view pattern, std::string_view directory) const override {
    return FormattedLine::in_report(no_match_message(pattern, directory));
  }
  std::string message_line(std::string_view text) const override { return std::string(text) + "\n"; }
};

// A constant without state, so one serves every thread.
const PlainFormat PLAIN_FORMAT{};

}  // namespace

const ListingFormat& plain_format() { return PLAIN_FORMAT; }
