// The SFV checksum file: "NAME CRC" per file, the name relative to the
// directory the path argument names and the CRC in upper-case hex.
#include <cinttypes>
#include <cstdio>

#include "format/checksum_file_format.h"
#include "format/escaped_line.h"
#include "format/line_texts.h"

namespace {

class SfvFormat final : public ChecksumFileFormat {
 public:
  // No date, so two runs over one tree write the same file.
  std::string header(std::string_view version) const override {
    return std::string(SFV_HEADER_PREFIX).append(version).append("\n");
  }
  // A first ';' would make the line a comment, and a line end would split it.
  std::string refusal(std::string_view name) const override {
    if (name.starts_with(SFV_COMMENT)) return name_line("verlix: ", name, " can't be named in SFV: it begins with ';'");
    if (needs_escaping(name)) return name_line("verlix: ", name, " can't be named in SFV: it holds a control character");
    return "";
  }

 private:
  std::string entry(std::string_view name, uint32_t crc) const override {
    char text[16];
    std::snprintf(text, sizeof text, " %08" PRIX32 "\n", crc);
    return std::string(name) + text;
  }
};

// A constant without state, so one serves every thread.
const SfvFormat SFV_FORMAT{};

}  // namespace

const ListingFormat& sfv_format() { return SFV_FORMAT; }
