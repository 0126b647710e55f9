#include "parallel/thread_count.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// Measured on 15 vCPUs, small files gain nothing past eight threads, and a
// million tiny ones lose: the workers then wait on the kernel's lock of the
// process's descriptor table, taken at every open and close.
constexpr unsigned MOST_DEFAULT_THREADS = 8;

// Where every call is a round trip, a thread mostly waits: the threads are
// for calls in flight, not for cores (see doc/guide.md, Threads).
constexpr unsigned ROUND_TRIP_THREADS = 64;
constexpr unsigned ROUND_TRIP_WALK_THREADS = 16;

}  // namespace

unsigned thread_count(unsigned asked, const std::string& path) {
  if (asked != 0) return asked;
  if (is_on_rotational_disk(path)) return 1;
  if (is_on_round_trip_file_system(path)) return ROUND_TRIP_THREADS;
  return std::min(available_processors(), MOST_DEFAULT_THREADS);
}

unsigned thread_count(unsigned asked, const std::string& path_a, const std::string& path_b) {
  const unsigned a = thread_count(asked, path_a), b = thread_count(asked, path_b);
  return a == 1 || b == 1 ? 1 : std::max(a, b);
}

unsigned walk_thread_count(unsigned threads, const std::string& path) {
  if (threads <= 1 || !is_on_round_trip_file_system(path)) return 0;
  return ROUND_TRIP_WALK_THREADS;
}
