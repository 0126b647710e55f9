// The SFV checksum file: "NAME CRC" per file, the name relative to the
// directory the path argument names and the CRC in upper-case hex. A file that
// can't be read or named, and the walk's messages, go to standard error.
#include <cinttypes>
#include <cstdio>

#include "format/escaped_line.h"
#include "format/line_texts.h"
#include "format/listing_format.h"
#include "format/report_line.h"

namespace {

class SfvFormat final : public ListingFormat {
 public:
  // No date, so two runs over one tree write the same file.
  std::string header(std::string_view version) const override {
    return std::string(SFV_HEADER_PREFIX).append(version).append("\n");
  }
  bool names_below_top() const override { return true; }
  // A first ';' would make the line a comment, and a line end would split it.
  std::string refusal(std::string_view name) const override {
    if (name.starts_with(SFV_COMMENT)) return name_line("verlix: ", name, " can't be named in SFV: it begins with ';'");
    if (needs_escaping(name)) return name_line("verlix: ", name, " can't be named in SFV: it holds a control character");
    return "";
  }
  FormattedLine file_line(const ChecksumResult& result, std::string_view name, std::string_view) const override {
    if (result.outcome == CHECKSUM_OPEN_FAILED) return FormattedLine::on_standard_error(unreadable_file_message(name), true);
    // An empty file is listed with the CRC of nothing, as SFV tools list it.
    char crc[16];
    std::snprintf(crc, sizeof crc, " %08" PRIX32 "\n", result.outcome == CHECKSUM_OK ? result.crc : 0u);
    return FormattedLine::in_report(std::string(name) + crc);
  }
  FormattedLine missing_directory_line(std::string_view directory, SystemError) const override {
    return FormattedLine::on_standard_error(missing_directory_message(directory), true);
  }
  FormattedLine no_match_line(std::string_view pattern, std::string_view directory) const override {
    return FormattedLine::on_standard_error(no_match_message(pattern, directory), false);
  }
  // The messages about the command line are the plain listing's.
  std::string message_line(std::string_view text) const override { return std::string(text) + "\n"; }
};

// A constant without state, so one serves every thread.
const SfvFormat SFV_FORMAT{};

}  // namespace

const ListingFormat& sfv_format() { return SFV_FORMAT; }
