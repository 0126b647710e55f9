#include "format/progress_line.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "platform/platform.h"
#include "format/escaped_line.h"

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

// How many bytes of `text` fill at most `columns` columns, counting one per
// UTF-8 character and never cutting one in two.
size_t fitting_bytes(std::string_view text, size_t columns) {
  size_t used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (used == columns) return i;
    ++used;
  }
  return text.size();
}

}  // namespace

// The first file draws the line at once, so even a short run shows it.
ProgressLine::ProgressLine(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {
  last_draw_ = start_ - REDRAW_INTERVAL;
}

std::string ProgressLine::compose(uint64_t files, uint64_t bytes, double seconds, std::string_view path,
                                  unsigned width) {
  char figures[64];
  std::snprintf(figures, sizeof figures, "%" PRIu64 " files, ", files);
  std::string line = figures;
  line += amount(static_cast<double>(bytes));
  line += ", ";
  line += amount(seconds > 0 ? static_cast<double>(bytes) / seconds : 0.0);
  line += "/s  ";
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
  std::string text = std::string("\r").append(compose(files_, bytes_, std::chrono::duration<double>(now - start_).count(), path,
                                    width == 0 ? DEFAULT_WIDTH : width));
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
