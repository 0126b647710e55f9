#include "format/output.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 64 * 1024;

} // namespace

OutputStream::OutputStream(bool to_terminal) : to_terminal_(to_terminal) {
  buffer_.reserve(OUTPUT_BUFFER_SIZE);
}

void OutputStream::write(std::string_view text) {
  if (failed())
    return;
  if (holding_) {
    held_.report.append(text);
    return;
  }
  if (buffer_.size() + text.size() > OUTPUT_BUFFER_SIZE)
    flush();
  if (text.size() > OUTPUT_BUFFER_SIZE) {
    write_out(text.data(), text.size());
    return;
  }
  buffer_.append(text);
  if (to_terminal_)
    flush();
}

void OutputStream::write_error(std::string_view text) {
  if (holding_) {
    held_.messages.emplace_back(held_.report.size(), text);
    return;
  }
  clear_progress();
  write_standard_error(text.data(), text.size());
}

void OutputStream::flush() {
  if (buffer_.empty())
    return;
  write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputStream::write_out(const char *text, size_t size) {
  if (failed())
    return;
  // The status line shares the terminal only with a report that goes there too.
  if (to_terminal_)
    clear_progress();
  error_ = write_standard_output(text, size);
}

HeldOutput OutputStream::take_held() {
  holding_ = false;
  return std::exchange(held_, {});
}

void OutputStream::write_held(const HeldOutput &held) {
  std::string_view report = held.report;
  size_t written = 0;
  for (const auto &[position, message] : held.messages) {
    write(report.substr(written, position - written));
    written = position;
    write_error(message);
  }
  write(report.substr(written));
}
