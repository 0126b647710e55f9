// The SFV checksum file: "NAME CRC" per file, the name relative to the
// directory the path argument names and the CRC in upper-case hex.
#include "format/checksum_file_format.h"
#include "format/figures.h"
#include "format/line_texts.h"
#include "format/list_reader.h"

namespace {

class SfvFormat final : public ChecksumFileFormat {
 public:
  // No date, so two runs over one tree write the same file.
  std::string header(std::string_view version) const override {
    return std::string(SFV_HEADER_PREFIX).append(version).append("\n");
  }
  std::string_view part_name() const override { return "an SFV part"; }
  size_t header_lines() const override { return 1; }
  bool is_header_line(size_t, std::string_view line) const override { return line.starts_with(SFV_HEADER_PREFIX); }

 private:
  char comment_mark() const override { return SFV_COMMENT; }
  std::string_view title() const override { return "SFV"; }
  bool line_begins_with_name() const override { return true; }
  ListedLine parse_entry(std::string_view line) const override { return parse_sfv_line(line); }
  void append_entry(std::string& line, std::string_view name, uint32_t crc) const override {
    line.append(name).append(" ").append(crc_digits(crc, HexCase::upper)).append("\n");
  }
};

// A constant without state, so one serves every thread.
const SfvFormat SFV_FORMAT{};

}  // namespace

const ListingFormat& sfv_format() { return SFV_FORMAT; }
