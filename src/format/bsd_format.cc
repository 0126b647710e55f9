// BSD tags: "CRC32 (NAME) = CRC" per file, as rhash --bsd and the BSD tools
// write them, the name relative to the directory the path argument names and
// the CRC in lower-case hex, with no header.
#include "format/checksum_file_format.h"
#include "format/escaped_line.h"
#include "format/figures.h"
#include "format/line_texts.h"

namespace {

class BsdTagsFormat final : public ChecksumFileFormat {
 public:
  std::string header(std::string_view) const override { return ""; }
  // A line end would split the line, and the tags' readers unescape nothing
  // on a line that begins with "CRC32".
  std::string refusal(std::string_view name, PathStyle) const override {
    if (needs_escaping(name)) return name_line("verlix: ", name, " can't be named in BSD tags: it holds a control character");
    return "";
  }

 private:
  char comment_mark() const override { return COREUTILS_COMMENT; }
  void append_entry(std::string& line, std::string_view name, uint32_t crc) const override {
    line.append(BSD_TAG_PREFIX).append(name).append(BSD_TAG_MIDDLE).append(crc_digits(crc, HexCase::lower)).append("\n");
  }
};

// A constant without state, so one serves every thread.
const BsdTagsFormat BSD_TAGS_FORMAT{};

}  // namespace

const ListingFormat& bsd_tags_format() { return BSD_TAGS_FORMAT; }
