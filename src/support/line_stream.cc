#include "support/line_stream.h"

#include <utility>

#include "support/text_lines.h"

namespace {

constexpr size_t BLOCK_SIZE = 64 * 1024;

// The text of `rest` up to `separator`, which goes with it, or all of it.
std::string_view take_until(std::string_view& rest, char separator) {
  const size_t end = rest.find(separator);
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

}  // namespace

std::string too_long_line_text(size_t number) {
  return std::string(":")
      .append(std::to_string(number))
      .append(": line longer than ")
      .append(std::to_string(LONGEST_LIST_LINE))
      .append(" bytes; the list is read no further");
}

LineStream::LineStream(Read read, Rewind rewind)
    : read_(std::move(read)), rewind_(std::move(rewind)), keeping_(rewind_ == nullptr) {}

LineStream::~LineStream() {
  if (file_.is_open()) close_file(file_);
}

SystemError LineStream::open(const std::string& path, std::unique_ptr<LineStream>& stream) {
  if (path == "-") {
    stream = std::make_unique<LineStream>(read_standard_input, nullptr);
    return 0;
  }
  FileHandle file;
  // A pipe or FIFO is read as its writer writes, not refused for having nothing yet.
  if (SystemError error = open_stream_at_path(path, file)) return error;
  FileStamp stamp;
  bool regular = false;
  if (SystemError error = look_at_file(file, stamp, regular)) {
    close_file(file);
    return error;
  }
  Rewind rewind;
  if (regular) rewind = [file] { return rewind_file(file); };
  stream = std::make_unique<LineStream>(
      [file](char* buffer, size_t size, size_t& got) { return read_file(file, buffer, size, got); }, rewind);
  stream->file_ = file;
  return 0;
}

LineStream::Next LineStream::next(std::string_view& line) {
  if (stopped_ != Next::line) return stopped_;
  while (true) {
    // A whole line is held, or the last, without its LF.
    if (pending_.find(separator_, searched_) != std::string::npos || (at_end_ && start_ < pending_.size())) {
      std::string_view rest = std::string_view(pending_).substr(start_);
      line = separator_ == '\n' ? take_line(rest) : take_until(rest, separator_);
      start_ = searched_ = pending_.size() - rest.size();
      ++line_number_;
      if (line.size() > LONGEST_LIST_LINE) return stopped_ = Next::too_long;
      return Next::line;
    }
    if (at_end_) return Next::end;
    searched_ = pending_.size();
    // Even a CR before its LF would leave the line too long.
    if (pending_.size() - start_ > LONGEST_LIST_LINE + 1) {
      ++line_number_;
      return stopped_ = Next::too_long;
    }
    pending_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
    const size_t held = pending_.size();
    pending_.resize(held + BLOCK_SIZE);
    size_t got = 0;
    error_ = fill(pending_.data() + held, BLOCK_SIZE, got);
    pending_.resize(held + got);
    if (error_ != 0) return stopped_ = Next::failed;
    at_end_ = got == 0;
  }
}

SystemError LineStream::fill(char* buffer, size_t size, size_t& got) {
  if (!keeping_ && next_kept_ < kept_.size()) {
    // Blocks are given back whole: each is no larger than a read asks for.
    std::string& block = kept_[next_kept_++];
    got = block.size();
    block.copy(buffer, got);
    std::string().swap(block);
    if (next_kept_ == kept_.size()) std::vector<std::string>().swap(kept_);
    return 0;
  }
  if (SystemError error = read_(buffer, size, got)) return error;
  if (keeping_ && got > 0) {
    // Short reads of a pipe fill one block after another.
    if (kept_.empty() || kept_.back().size() + got > BLOCK_SIZE) kept_.emplace_back().reserve(BLOCK_SIZE);
    kept_.back().append(buffer, got);
  }
  return 0;
}

SystemError LineStream::start_over() {
  pending_.clear();
  start_ = searched_ = 0;
  at_end_ = false;
  stopped_ = Next::line;
  line_number_ = 0;
  error_ = 0;
  next_kept_ = 0;
  keeping_ = false;
  return rewind_ == nullptr ? 0 : rewind_();
}
