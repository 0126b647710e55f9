#include "parallel/thread_count.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Past eight threads the gain stopped where measured (15 vCPUs shared with
// other work): the workers then wait on the one lock of the job ring.
constexpr unsigned MOST_DEFAULT_THREADS = 8;

}  // namespace

unsigned thread_count(unsigned asked, const std::string& path) {
  if (asked != 0) return asked;
  if (is_on_rotational_disk(path)) return 1;
  return std::min(available_processors(), MOST_DEFAULT_THREADS);
}
