#include "parallel/thread_count.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Past eight threads the gain stopped where measured: opening and closing
// files then waits on the kernel's lock of the descriptor table.
constexpr unsigned MOST_DEFAULT_THREADS = 8;

}  // namespace

unsigned thread_count(unsigned asked, const std::string& path) {
  if (asked != 0) return asked;
  if (is_on_rotational_disk(path)) return 1;
  return std::min(available_processors(), MOST_DEFAULT_THREADS);
}
