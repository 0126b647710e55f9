// BSD tags: "CRC32 (NAME) = CRC" per file, as rhash --bsd and the BSD tools
// write them, the name relative to the directory the path argument names and
// the CRC in lower-case hex, with no header.
#include "format/checksum_file_format.h"
#include "format/figures.h"
#include "format/line_texts.h"
#include "format/list_reader.h"

namespace {

class BsdTagsFormat final : public ChecksumFileFormat {
 public:
  std::string header(std::string_view) const override { return ""; }
  std::string_view part_name() const override { return "a BSD-tags part"; }
  size_t header_lines() const override { return 0; }
  bool is_header_line(size_t, std::string_view) const override { return false; }

 private:
  char comment_mark() const override { return COREUTILS_COMMENT; }
  std::string_view title() const override { return "BSD tags"; }
  // The line begins with "CRC32 (", so a name may begin with a comment mark.
  bool line_begins_with_name() const override { return false; }
  ListedLine parse_entry(std::string_view line) const override { return parse_bsd_line(line); }
  void append_entry(std::string& line, std::string_view name, uint32_t crc) const override {
    line.append(BSD_TAG_PREFIX)
        .append(name)
        .append(BSD_TAG_MIDDLE)
        .append(crc_digits(crc, HexCase::lower))
        .append("\n");
  }
};

// A constant without state, so one serves every thread.
const BsdTagsFormat BSD_TAGS_FORMAT{};

}  // namespace

const ListingFormat& bsd_tags_format() { return BSD_TAGS_FORMAT; }
