// The SFV checksum file: "NAME CRC" per file, the name relative to the
// directory the path argument names and the CRC in upper-case hex.
#include "format/checksum_file_format.h"
#include "format/escaped_line.h"
#include "format/figures.h"
#include "format/line_texts.h"

namespace {

// Why a line for `name` would not be read back as that name, by verlix or by
// other SFV readers (rhash, cksfv); empty when it would. Readers drop blanks
// at either end of a line and take a first ';' or '#' for a comment; rhash
// drops a first '*' and reads a backslash as a separator.
std::string_view unnamable_reason(std::string_view name, PathStyle style) {
  if (needs_escaping(name)) return "it holds a control character";
  if (name.starts_with(SFV_COMMENT)) return "it begins with ';'";
  if (name.starts_with('#')) return "it begins with '#'";
  if (name.starts_with('*')) return "it begins with '*'";
  if (name.starts_with(' ')) return "it begins with a blank";
  if (name.ends_with(' ')) return "it ends with a blank";
  if (style == PathStyle::posix && name.find('\\') != std::string_view::npos) return "it holds a backslash";
  return {};
}

class SfvFormat final : public ChecksumFileFormat {
 public:
  // No date, so two runs over one tree write the same file.
  std::string header(std::string_view version) const override {
    return std::string(SFV_HEADER_PREFIX).append(version).append("\n");
  }
  std::string refusal(std::string_view name, PathStyle style) const override {
    const std::string_view reason = unnamable_reason(name, style);
    return reason.empty() ? "" : name_line("verlix: ", name, std::string(" can't be named in SFV: ").append(reason));
  }

 private:
  char comment_mark() const override { return SFV_COMMENT; }
  void append_entry(std::string& line, std::string_view name, uint32_t crc) const override {
    line.append(name).append(" ").append(crc_digits(crc, HexCase::upper)).append("\n");
  }
};

// A constant without state, so one serves every thread.
const SfvFormat SFV_FORMAT{};

}  // namespace

const ListingFormat& sfv_format() { return SFV_FORMAT; }
