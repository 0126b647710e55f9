#include "format/output.h"

#include <algorithm>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 64 * 1024;
// Held report grows a block at a time, so what it holds is never copied.
constexpr size_t HELD_BLOCK_SIZE = 1024 * 1024;

// Gives what `held` kept to `report` and `message` in the order it was written.
template <typename Report, typename Message>
void replay(const HeldOutput& held, Report report, Message message) {
  auto next = held.messages.begin();
  size_t position = 0;
  for (std::string_view block : held.report) {
    // The messages that came within this block, each where it came.
    while (next != held.messages.end() && next->first < position + block.size()) {
      const size_t within = next->first - position;
      report(block.substr(0, within));
      message(next->second);
      block.remove_prefix(within);
      position += within;
      ++next;
    }
    report(block);
    position += block.size();
  }
  for (; next != held.messages.end(); ++next) message(next->second);
}

}  // namespace

OutputStream::OutputStream(bool to_terminal) : to_terminal_(to_terminal) { buffer_.reserve(OUTPUT_BUFFER_SIZE); }

void OutputStream::write(std::string_view text) {
  const OutputLock lock;
  if (failed()) return;
  if (holding_) {
    hold_report(text);
    return;
  }
  if (tap_ != nullptr) tap_->take(text);
  if (buffer_.size() + text.size() > OUTPUT_BUFFER_SIZE) flush();
  if (text.size() > OUTPUT_BUFFER_SIZE) {
    write_out(text.data(), text.size());
    return;
  }
  buffer_.append(text);
  if (to_terminal_) flush();
}

void OutputStream::write_error(std::string_view text) {
  const OutputLock lock;
  if (holding_) {
    held_.messages.emplace_back(held_.report_size, text);
    return;
  }
  clear_progress();
  write_standard_error(text.data(), text.size());
}

void OutputStream::flush() {
  const OutputLock lock;
  if (buffer_.empty()) return;
  write_out(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputStream::write_out(const char* text, size_t size) {
  if (failed()) return;
  // The status line shares the terminal only with a report that goes there too.
  if (to_terminal_) clear_progress();
  error_ = write_standard_output(text, size);
}

HeldOutput OutputStream::take_held() {
  const OutputLock lock;
  holding_ = false;
  return std::exchange(held_, {});
}

void OutputStream::write_held(const HeldOutput& held) {
  replay(
      held, [this](std::string_view text) { write(text); }, [this](std::string_view text) { write_error(text); });
}

void OutputStream::write_out_when_memory_ran_out(std::string_view message) {
  if (progress_) progress_->clear();
  bool writes = !failed();
  const auto report = [&writes](std::string_view text) {
    if (writes) writes = write_standard_output(text.data(), text.size()) == 0;
  };
  const auto error = [](std::string_view text) { write_standard_error(text.data(), text.size()); };
  report(buffer_);
  // Held output waits for lines that come before it; with the run ending,
  // what was written goes out in the order it was written.
  replay(held_, report, error);
  error(message);
}

void OutputStream::hold_report(std::string_view text) {
  // Every block the text needs is taken before any of it is kept: memory
  // that runs out then leaves no part of a line held, to go out at the end.
  size_t room = held_.report.empty() ? 0 : HELD_BLOCK_SIZE - held_.report.back().size();
  size_t block = room == 0 ? held_.report.size() : held_.report.size() - 1;
  for (; room < text.size(); room += HELD_BLOCK_SIZE) {
    held_.report.emplace_back();
    held_.report.back().reserve(HELD_BLOCK_SIZE);
  }
  held_.report_size += text.size();
  for (; !text.empty(); ++block) {
    std::string& into = held_.report[block];
    const size_t taken = std::min(text.size(), HELD_BLOCK_SIZE - into.size());
    into.append(text.substr(0, taken));
    text.remove_prefix(taken);
  }
}
