// Counts the allocations a test program makes through operator new, for tests
// of code that must not allocate as it runs.
#pragma once

#include <cstddef>

/// How many times the calling thread has called operator new so far.
size_t allocations_on_this_thread();
