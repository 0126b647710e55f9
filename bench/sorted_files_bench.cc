// Collects and orders synthetic paths with SortedFileCollection, given in ascending,
// descending and random key order, and prints the time and the peak memory per
// file beside a std::multimap of lowercased keys measured in the same run.
//
//   verlix_sorted_bench [COUNT]      (default 1000000)
//
// Peak memory is the growth of the peak resident set of a forked child that
// collects and orders once (Linux: /proc/self/clear_refs and VmHWM).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <malloc.h>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/ascii_case.h"
#include "modes/sorted_files.h"

namespace {

struct Input {
  std::string bytes;
  std::vector<std::string_view> paths;  // in the order given
  double mean_length = 0;
};

// Path i sorts before path i + 1; mixed case, so keys must be folded.
Input make_input(size_t count, const char* order) {
  std::vector<size_t> numbers(count);
  std::iota(numbers.begin(), numbers.end(), 0);
  if (std::string_view(order) == "descending") std::reverse(numbers.begin(), numbers.end());
  if (std::string_view(order) == "random") std::shuffle(numbers.begin(), numbers.end(), std::mt19937_64(42));

  Input input;
  std::vector<size_t> ends;
  char text[96];
  for (size_t i : numbers) {
    int length = snprintf(text, sizeof text, "/srv/Archive/Set%03zu/Part%02zu/File-%07zu.DAT", i / 10000,
                          (i / 100) % 100, i);
    input.bytes.append(text, static_cast<size_t>(length));
    ends.push_back(input.bytes.size());
  }
  size_t start = 0;
  for (size_t end : ends) {
    input.paths.emplace_back(input.bytes.data() + start, end - start);
    start = end;
  }
  input.mean_length = static_cast<double>(input.bytes.size()) / static_cast<double>(count);
  return input;
}

// What a straightforward balanced tree costs: a lowercased key copy beside the
// path, equal keys kept in insertion order by multimap.
struct PeerRecord {
  std::string path;
  uint64_t size;
  uint32_t flags;
};

uint64_t collect_ours(const Input& input) {
  SortedFileCollection files;
  for (size_t i = 0; i < input.paths.size(); ++i) files.add(input.paths[i], FileRecord{.kind = EntryKind::file, .stamp = {i, 0, 0}, .stamp_known = StampKnown::size});
  files.order();
  return files.node(0).stamp.size + files.node(files.count() - 1).stamp.size;
}

uint64_t collect_peer(const Input& input) {
  std::multimap<std::string, PeerRecord> files;
  for (size_t i = 0; i < input.paths.size(); ++i)
    files.emplace(ascii_lowercased(input.paths[i]), PeerRecord{std::string(input.paths[i]), i, 0x10});
  return files.begin()->second.size + files.rbegin()->second.size;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::string_view(field).size(), nullptr, 10);
  return -1;
}

// Bytes of peak resident growth per file, measured in a child so that earlier
// runs leave nothing behind in the allocator.
double peak_bytes_per_file(uint64_t (*collect)(const Input&), const Input& input) {
  malloc_trim(0);
  int result_pipe[2];
  if (pipe(result_pipe) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to VmRSS
    long before = status_kib("VmRSS:");
    volatile uint64_t sink = collect(input);
    (void)sink;
    double per_file =
        static_cast<double>(status_kib("VmHWM:") - before) * 1024.0 / static_cast<double>(input.paths.size());
    (void)!write(result_pipe[1], &per_file, sizeof per_file);
    _exit(0);
  }
  close(result_pipe[1]);
  double per_file = -1;
  if (read(result_pipe[0], &per_file, sizeof per_file) != sizeof per_file) per_file = -1;
  close(result_pipe[0]);
  waitpid(child, nullptr, 0);
  return per_file;
}

// The best of a few runs, in seconds.
double best_seconds(uint64_t (*collect)(const Input&), const Input& input) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    volatile uint64_t sink = collect(input);
    (void)sink;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  std::printf("%zu paths; time is the best of 5 runs of collect + order; memory is peak growth per file\n\n", count);
  std::printf("%-10s  %-14s %10s %10s %12s %12s %12s\n", "order", "structure", "ms", "ns/file", "bytes/file",
              "path bytes", "over path");
  for (const char* order : {"ascending", "descending", "random"}) {
    Input input = make_input(count, order);
    // Memory first, while the allocator holds nothing from timed runs.
    double ours_memory = peak_bytes_per_file(collect_ours, input);
    double peer_memory = peak_bytes_per_file(collect_peer, input);
    double ours_time = best_seconds(collect_ours, input);
    double peer_time = best_seconds(collect_peer, input);
    const struct {
      const char* name;
      double seconds, bytes;
    } rows[] = {{"SortedFileCollection", ours_time, ours_memory}, {"std::multimap", peer_time, peer_memory}};
    for (const auto& row : rows)
      std::printf("%-10s  %-14s %10.1f %10.1f %12.1f %12.1f %12.1f\n", order, row.name, row.seconds * 1e3,
                  row.seconds * 1e9 / static_cast<double>(count), row.bytes, input.mean_length, row.bytes - input.mean_length);
    std::printf("%-10s  %-14s %10.2fx %21.2fx\n\n", order, "ours / peer", ours_time / peer_time,
                ours_memory / peer_memory);
  }
}
