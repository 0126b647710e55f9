/*
 * Each method builds its message before it takes the lock and then only swaps it in, so the text
 * is not allocated under the lock, and the old one is freed after the lock is released.
 */
#include "format/activity.h"

#include "format/escaped_line.h"
#include "support/out_of_memory.h"

void Activity::enter(std::string_view doing) {
  std::string message = std::string("verlix: out of memory while ").append(doing).append("\n");
  const OutputLock lock;
  out_of_memory_message.swap(message);
}

void Activity::enter_group(std::string_view directory) {
  std::string message = name_line("verlix: out of memory while listing ", directory, "");
  const OutputLock lock;
  out_of_memory_message.swap(message);
}
