#include "format/progress_line.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "format/escaped_line.h"
#include "platform/platform.h"
#include "support/utf8.h"

namespace {

constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);
constexpr unsigned DEFAULT_WIDTH = 80;
// Clears from the cursor to the end of the line.
constexpr std::string_view ERASE_TO_END = "\x1b[K";

// `bytes` with a binary unit, as "12.3 MiB".
std::string amount(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

// `done` and `total` bytes as "3.1 of 7.6 GiB", both in the total's unit.
std::string amount_of(double done, double total) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t unit = 0;
  for (; total >= 1024 && unit + 1 < std::size(units); ++unit) {
    total /= 1024;
    done /= 1024;
  }
  char text[64];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f of %.0f %s" : "%.1f of %.1f %s", done, total, units[unit]);
  return text;
}

// `count` with a comma between each three digits, as "1,200,000".
std::string with_commas(uint64_t count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// `seconds` as "0:42", "12:05" or "3:02:10".
std::string duration(double seconds) {
  const auto whole = static_cast<uint64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", whole / 3600, static_cast<unsigned>(whole / 60 % 60),
                  static_cast<unsigned>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(whole / 60), static_cast<unsigned>(whole % 60));
  }
  return text;
}

// The figures before the path, without a count ahead and while it runs.
std::string figures_so_far(const ProgressFigures& figures) {
  std::string line = with_commas(figures.files);
  if (figures.counted) line += " of " + with_commas(std::max(figures.total_files, figures.files)) + "+";
  line += " files, " + amount(static_cast<double>(figures.bytes)) + ", ";
  line += amount(figures.seconds > 0 ? static_cast<double>(figures.bytes) / figures.seconds : 0.0);
  return line + "/s";
}

// The figures once the count is whole: what is done of the totals, and the
// time left at the rate so far, by bytes where their total is known.
std::string figures_of_totals(const ProgressFigures& figures) {
  // Files made since the count are more than it found.
  const uint64_t total_files = std::max(figures.total_files, figures.files);
  const uint64_t total_bytes = std::max(figures.total_bytes, figures.bytes);
  std::string line = with_commas(figures.files) + " of " + with_commas(total_files) + " files · ";
  line += figures.total_bytes_known ? amount_of(static_cast<double>(figures.bytes), static_cast<double>(total_bytes))
                                    : amount(static_cast<double>(figures.bytes));
  const double share = figures.total_bytes_known && total_bytes > 0
                           ? static_cast<double>(figures.bytes) / static_cast<double>(total_bytes)
                           : static_cast<double>(figures.files) / static_cast<double>(total_files);
  if (share > 0) line += " · " + duration(figures.seconds * (1 - share) / share) + " left";
  return line;
}

struct CodePointRange {
  char32_t first, last;
};

// Characters a terminal draws two columns wide: East Asian Wide and Fullwidth
// (Hangul, CJK, kana, fullwidth forms, emoji), as wcwidth() gives them.
constexpr CodePointRange WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1AFF0, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
    {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Characters drawn in no column of their own: the combining marks of the
// common scripts, Hangul vowels and finals that join a syllable, zero-width
// spaces and joiners, direction marks and variation selectors.
constexpr CodePointRange ZERO_WIDTH[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF},
    {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0x302A, 0x302D},   {0x3099, 0x309A},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

template <size_t N>
bool is_in(const CodePointRange (&ranges)[N], char32_t code_point) {
  for (const CodePointRange& range : ranges)
    if (code_point >= range.first && code_point <= range.last) return true;
  return false;
}

// The code point of the valid UTF-8 sequence `character` of two to four bytes.
char32_t code_point_of(std::string_view character) {
  static constexpr unsigned char LEAD_BITS[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code_point = static_cast<unsigned char>(character[0]) & LEAD_BITS[character.size()];
  for (char byte : character.substr(1)) code_point = (code_point << 6) | (static_cast<unsigned char>(byte) & 0x3F);
  return code_point;
}

// The columns a terminal gives the character: a byte that is no valid UTF-8
// sequence is drawn as one replacement character.
size_t columns_of(std::string_view character) {
  if (character.size() == 1) return 1;
  const char32_t code_point = code_point_of(character);
  if (is_in(ZERO_WIDTH, code_point)) return 0;
  return is_in(WIDE, code_point) ? 2 : 1;
}

// How many bytes of `text` fill at most `columns` display columns, never
// cutting a character in two; a mark that takes no column stays with the
// character before it.
size_t fitting_bytes(std::string_view text, size_t columns) {
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8_character_length(text.substr(i));
    used += columns_of(text.substr(i, length));
    if (used > columns) return i;
    i += length;
  }
  return text.size();
}

}  // namespace

// The first file draws the line at once, so even a short run shows it.
ProgressLine::ProgressLine(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {
  last_draw_ = start_ - REDRAW_INTERVAL;
}

std::string ProgressLine::compose(const ProgressFigures& figures, std::string_view path, unsigned width) {
  std::string line = figures.counted && figures.count_done ? figures_of_totals(figures) : figures_so_far(figures);
  line += "  ";
  // The path as the report would print it, so no control byte reaches the terminal.
  std::string shown = name_line("", path, "");
  shown.pop_back();
  line += shown;
  // The last column stays free: writing into it makes some terminals wrap.
  line.resize(fitting_bytes(line, width - 1));
  return line;
}

void ProgressLine::file_done(std::string_view path, uint64_t bytes) {
  ++files_;
  bytes_ += bytes;
  if (!shown_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < REDRAW_INTERVAL) return;
  last_draw_ = now;
  unsigned width = standard_error_width();
  ProgressFigures figures{
      .files = files_, .bytes = bytes_, .seconds = std::chrono::duration<double>(now - start_).count()};
  if (totals_ != nullptr) {
    // The count is read whole first, so its totals belong to it.
    figures.count_done = totals_->done.load(std::memory_order_acquire);
    figures.counted = true;
    figures.total_files = totals_->files.load(std::memory_order_relaxed);
    figures.total_bytes = totals_->bytes.load(std::memory_order_relaxed);
    figures.total_bytes_known = totals_->bytes_known.load(std::memory_order_relaxed);
  }
  std::string text = std::string("\r").append(compose(figures, path, width == 0 ? DEFAULT_WIDTH : width));
  text += ERASE_TO_END;
  write_standard_error(text.data(), text.size());
  drawn_ = true;
}

void ProgressLine::clear() {
  if (!drawn_) return;
  std::string text = std::string("\r").append(ERASE_TO_END);
  write_standard_error(text.data(), text.size());
  drawn_ = false;
}
