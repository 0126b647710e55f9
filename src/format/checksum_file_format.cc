#include "format/checksum_file_format.h"

#include "format/escaped_line.h"
#include "format/line_texts.h"
#include "format/part_lines.h"
#include "format/report_line.h"

namespace {

// Why a line for `name` would not be read back as that name, by verlix or by
// the other tools that read the format (rhash, cksfv); empty when it would.
// Readers drop blanks at either end of a name and take a first ';' or '#' of
// a line for a comment; rhash drops a first '*' of a name and reads a
// backslash as a separator.
std::string_view unnamable_reason(std::string_view name, PathStyle style, bool line_begins_with_name) {
  if (needs_escaping(name)) return "it holds a control character";
  if (line_begins_with_name && name.starts_with(SFV_COMMENT)) return "it begins with ';'";
  if (line_begins_with_name && name.starts_with(COREUTILS_COMMENT)) return "it begins with '#'";
  if (name.starts_with('*')) return "it begins with '*'";
  if (name.starts_with(' ')) return "it begins with a blank";
  if (name.ends_with(' ')) return "it ends with a blank";
  if (style == PathStyle::posix && name.find('\\') != std::string_view::npos) return "it holds a backslash";
  return {};
}

}  // namespace

std::string ChecksumFileFormat::refusal(std::string_view name, PathStyle style) const {
  const std::string_view reason = unnamable_reason(name, style, line_begins_with_name());
  if (reason.empty()) return "";
  return name_line("verlix: ", name, std::string(" can't be named in ").append(title()).append(": ").append(reason));
}

void ChecksumFileFormat::file_line(const ChecksumResult& result, std::string_view name, std::string_view,
                                   FormattedLine& line) const {
  // The entry is appended, so text left from an earlier file would stay in front of it.
  line.clear();
  if (result.outcome == CHECKSUM_OPEN_FAILED) {
    append_unreadable_file_message(line.message, name);
    line.leaves_out = true;
    return;
  }
  // An empty file is listed with the CRC of nothing, as the other tools list it.
  append_entry(line.report, name, result.outcome == CHECKSUM_OK ? result.crc : 0u);
}

FormattedLine ChecksumFileFormat::missing_directory_line(std::string_view directory, SystemError) const {
  return FormattedLine::on_standard_error(missing_directory_message(directory), true);
}

FormattedLine ChecksumFileFormat::no_match_line(std::string_view pattern, std::string_view directory) const {
  return FormattedLine::on_standard_error(no_match_message(pattern, directory), false);
}

// Using the format's own mark makes the note a comment in the written file.
std::optional<FormattedLine> ChecksumFileFormat::special_file_line(std::string_view name) const {
  return FormattedLine::in_report(std::string(1, comment_mark()).append(SPECIAL_FILE_COMMENT).append(name) + "\n");
}

std::string ChecksumFileFormat::shard_line(const ShardMark& mark) const {
  return comment_shard_line(comment_prefix(), mark);
}

bool ChecksumFileFormat::read_shard_line(std::string_view line, ShardMark& mark) const {
  return read_comment_shard_line(line, comment_prefix(), mark);
}

std::string ChecksumFileFormat::closing_line(const PartEnd& end) const {
  return comment_closing_line(comment_prefix(), end);
}

bool ChecksumFileFormat::read_closing_line(std::string_view line, PartEnd& end) const {
  return read_comment_closing_line(line, comment_prefix(), end);
}

bool ChecksumFileFormat::is_part_message(std::string_view line, PathStyle) const {
  return is_command_line_message(line);
}

bool ChecksumFileFormat::named_path(std::string_view line, PathStyle, std::string& path) const {
  if (line.size() > 1 && line[0] == comment_mark() && line.substr(1).starts_with(SPECIAL_FILE_COMMENT)) {
    path.assign(line.substr(1 + SPECIAL_FILE_COMMENT.size()));
    return true;
  }
  ListedLine listed = parse_entry(line);
  if (listed.kind != ListedKind::file) return false;
  path = std::move(listed.path);
  return true;
}
