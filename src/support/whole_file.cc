#include "support/whole_file.h"

#include <memory>

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;

// Appends what `read(buffer, size, got)` gives until it gives nothing or fails.
template <typename Read>
SystemError read_until_end(Read read, std::string& text) {
  std::unique_ptr<char[]> block(new char[BLOCK_SIZE]);
  while (true) {
    size_t got = 0;
    if (SystemError error = read(block.get(), BLOCK_SIZE, got)) return error;
    if (got == 0) return 0;
    text.append(block.get(), got);
  }
}

}  // namespace

SystemError read_whole_file(const std::string& path, std::string& text) {
  FileHandle file;
  // A pipe or FIFO is read as its writer writes, not refused for having nothing yet.
  if (SystemError error = open_stream_at_path(path, file)) return error;
  SystemError error = read_until_end(
      [file](char* buffer, size_t size, size_t& got) { return read_file(file, buffer, size, got); }, text);
  close_file(file);
  return error;
}
