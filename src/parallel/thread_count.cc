#include "parallel/thread_count.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Measured on 15 vCPUs, small files gain nothing past eight threads, and a
// million tiny ones lose: the workers then wait on the kernel's lock of the
// process's descriptor table, taken at every open and close.
constexpr unsigned MOST_DEFAULT_THREADS = 8;

}  // namespace

unsigned thread_count(unsigned asked, const std::string& path) {
  if (asked != 0) return asked;
  if (is_on_rotational_disk(path)) return 1;
  return std::min(available_processors(), MOST_DEFAULT_THREADS);
}
