#include "support/line_reader.h"

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;

}  // namespace

bool LineReader::next(std::string_view& line) {
  if (too_long_) return false;
  size_t end;
  while ((end = buffer_.find('\n', start_)) == std::string::npos) {
    // Even a CR before its LF would leave the line too long.
    if (buffer_.size() - start_ > LONGEST_LIST_LINE + 1) {
      ++line_number_;
      too_long_ = true;
      return false;
    }
    if (at_end_ || error_ != 0) {
      if (start_ >= buffer_.size() || error_ != 0) return false;
      // The last line of a file that does not end in LF.
      unended_ = true;
      end = buffer_.size();
      break;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    const size_t filled = buffer_.size();
    buffer_.resize(filled + BLOCK_SIZE);
    size_t got = 0;
    error_ = read_file(file_, buffer_.data() + filled, BLOCK_SIZE, got);
    buffer_.resize(filled + got);
    at_end_ = got == 0;
  }
  line = std::string_view(buffer_).substr(start_, end - start_);
  if (line.ends_with('\r')) line.remove_suffix(1);
  start_ = end + 1;
  ++line_number_;
  too_long_ = line.size() > LONGEST_LIST_LINE;
  return !too_long_;
}
