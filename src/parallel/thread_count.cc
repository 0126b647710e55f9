#include "parallel/thread_count.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Measured up to 15 vCPUs, small files gained to 12 threads and held level
// to 15, where the kernel's lock on the descriptor table, taken at every
// open and close, is what the workers wait on; past 16 is not measured.
constexpr unsigned MOST_DEFAULT_THREADS = 16;

}  // namespace

unsigned thread_count(unsigned asked, const std::string& path) {
  if (asked != 0) return asked;
  if (is_on_rotational_disk(path)) return 1;
  return std::min(available_processors(), MOST_DEFAULT_THREADS);
}
