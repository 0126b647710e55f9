/*
 * Gathers printed text in one process-wide string and passes it on in large writes. Both print
 * functions append, then let after_print decide whether to flush; text below the threshold waits
 * for flush_output or end_process. No lock guards the shared state, so calls must not overlap
 * between threads.
 */
#include "platform/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 64 * 1024;

std::string g_output_buffer;
int g_output_to_terminal = -1;  // unknown until the first print

bool output_to_terminal() {
  if (g_output_to_terminal < 0) g_output_to_terminal = standard_output_is_terminal() ? 1 : 0;
  return g_output_to_terminal == 1;
}

// A reader that closed the pipe wants no more output and no complaint about it.
[[noreturn]] void fail_on_write(int error_number) {
  if (error_number != EPIPE) {
    std::string message = "verlix: error writing to standard output: " + describe_error(error_number) + "\n";
    write_standard_error(message.data(), message.size());
  }
  exit_process(EXIT_WRITE_ERROR);
}

// Tested after the append, so the buffer can exceed 64 KiB by one print's length.
void after_print() {
  if (output_to_terminal() || g_output_buffer.size() >= OUTPUT_BUFFER_SIZE) flush_output();
}

}  // namespace

void flush_output() {
  if (g_output_buffer.empty()) return;
  int error_number = write_standard_output(g_output_buffer.data(), g_output_buffer.size());
  // Cleared even on failure, so a flush during exit has nothing to resend.
  g_output_buffer.clear();
  if (error_number != 0) fail_on_write(error_number);
}

void print_text(std::string_view text) {
  g_output_buffer.append(text);
  after_print();
}

void print_format(const char* format, ...) {
  char small[512];
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  // The length excludes the terminator: 511 fits in `small`, 512 needs the second pass.
  if (static_cast<size_t>(length) < sizeof small) {
    g_output_buffer.append(small, length);
  } else {
    size_t old_size = g_output_buffer.size();
    g_output_buffer.resize(old_size + length + 1);
    // The first pass consumed the argument list, so it is started anew.
    va_start(arguments, format);
    std::vsnprintf(g_output_buffer.data() + old_size, length + 1, format, arguments);
    va_end(arguments);
    g_output_buffer.resize(old_size + length);
  }
  after_print();
}

void end_process(int status) {
  flush_output();
  exit_process(status);
}
