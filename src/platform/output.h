// Buffered standard output shared by the front end and the walk: collected in
// a buffer when redirected, written at each call on a terminal. A failed write
// ends the process with EXIT_WRITE_ERROR.
#pragma once

#include <string_view>

constexpr int EXIT_WRITE_ERROR = 5;

void print_text(std::string_view text);
void print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes out what is buffered; a failure reports and ends the process.
void flush_output();

/// Flushes standard output and ends the process with `status`.
[[noreturn]] void end_process(int status);
