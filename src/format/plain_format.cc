// The plain listing: two header lines, a report line or a message per file,
// and the directory messages, all on standard output.
#include "format/line_texts.h"
#include "format/list_reader.h"
#include "format/listing_format.h"
#include "format/part_lines.h"
#include "format/report_line.h"
#include "support/path.h"

namespace {

// Report lines and messages come from report_line.h and the lines of a part from the comment
// functions of part_lines.h. Reading goes through parse_plain_line(), whose kind decides whether a
// line names a file or is a message.
class PlainFormat final : public ListingFormat {
 public:
  std::string header(std::string_view) const override {
    // The title, then the rule: the order is_header_line() expects and as many lines as
    // header_lines() says.
    return std::string(PLAIN_HEADER_TITLE).append("\n").append(PLAIN_HEADER_RULE).append("\n");
  }
  bool names_below_top() const override { return false; }
  std::string refusal(std::string_view, PathStyle) const override { return ""; }
  std::optional<FormattedLine> special_file_line(std::string_view) const override { return std::nullopt; }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                 FormattedLine& line) const override {
    // append_outcome_line() only appends, so without this the text of the file before would stay
    // in front.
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

  std::string_view part_name() const override { return "a listing part"; }
  size_t header_lines() const override { return 2; }
  bool is_header_line(size_t number, std::string_view line) const override {
    // `number` counts from 0, and any number but 0 is compared with the rule.
    return line == (number == 0 ? PLAIN_HEADER_TITLE : PLAIN_HEADER_RULE);
  }
  std::string shard_line(const ShardMark& mark) const override { return comment_shard_line("", mark); }
  bool read_shard_line(std::string_view line, ShardMark& mark) const override {
    return read_comment_shard_line(line, "", mark);
  }
  std::string closing_line(const PartEnd& end) const override { return comment_closing_line("", end); }
  bool read_closing_line(std::string_view line, PartEnd& end) const override {
    return read_comment_closing_line(line, "", end);
  }
  bool is_part_message(std::string_view line, PathStyle style) const override {
    // Lines of kind file or empty_file are no messages here; named_path() takes a path from those.
    return parse_plain_line(line, style).kind == ListedKind::not_checkable;
  }
  bool named_path(std::string_view line, PathStyle style, std::string& path) const override {
    // The bool from starts_with() serves as an offset of 0 or 1, so a leading backslash is skipped
    // before the prefix is compared. The prefix test keeps out other uncheckable lines that hold
    // an absolute path; an unreadable file given by a relative name yields false.
    ListedLine listed = parse_plain_line(line, style);
    // Sorted listings name an unreadable file by its full path, unsorted ones by its name alone.
    const bool names_file = listed.kind == ListedKind::file || listed.kind == ListedKind::empty_file ||
                            (listed.kind == ListedKind::not_checkable && is_absolute_path(listed.path, style) &&
                             line.substr(line.starts_with('\\')).starts_with(UNREADABLE_FILE_PREFIX));
    // `path` keeps its old value when the line names no file.
    if (!names_file) return false;
    path = std::move(listed.path);
    return true;
  }
};

// A constant without state, so one serves every thread.
const PlainFormat PLAIN_FORMAT{};

}  // namespace

const ListingFormat& plain_format() { return PLAIN_FORMAT; }
