// Threads that help a run without being needed by it: one that can't start,
// for want of memory or of processes, leaves its share to those that did.
#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "support/out_of_memory.h"

/// Starts up to `count` threads, each running `body`, into `threads`; stops
/// at the first that can't start, and the run goes on with those before it.
template <typename Body>
void start_optional_threads(std::vector<std::thread>& threads, unsigned count, Body body) {
  const MemoryMayRunShort fewer_threads_instead;
  try {
    threads.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(body);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {}
}
