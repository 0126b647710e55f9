// The read-only baseline of the round-trip benchmarks: walks each argument
// on many threads at once, in no order, looking at each entry whose type the
// listing did not give and reading every regular file to its end in 256 KiB
// blocks, checksumming nothing. Where every call is a round trip, this is
// about as fast as a tree can be read.
// Usage: verlix_parallel_read_baseline THREADS PATH...
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;

struct Task {
  std::string path;
  unsigned char type;  ///< as listed; DT_UNKNOWN: looked at first
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::deque<Task> g_tasks;
unsigned g_busy = 0;
std::atomic<uint64_t> g_bytes{0};

void add(Task task) {
  {
    std::lock_guard lock(g_mutex);
    g_tasks.push_back(std::move(task));
  }
  g_changed.notify_one();
}

void read_file(const std::string& path, std::vector<unsigned char>& block) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t got;
  while ((got = read(fd, block.data(), block.size())) > 0) g_bytes += static_cast<uint64_t>(got);
  close(fd);
}

void list(const std::string& path) {
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) return;
  while (const dirent* item = readdir(stream)) {
    if (item->d_name[0] == '.') continue;
    add({path + "/" + item->d_name, item->d_type});
  }
  closedir(stream);
}

void handle(Task& task, std::vector<unsigned char>& block) {
  if (task.type == DT_UNKNOWN) {
    struct stat status;
    if (lstat(task.path.c_str(), &status) != 0) return;
    task.type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
  }
  if (task.type == DT_DIR) list(task.path);
  if (task.type == DT_REG) read_file(task.path, block);
}

void work() {
  std::vector<unsigned char> block(BLOCK_SIZE);
  std::unique_lock lock(g_mutex);
  while (true) {
    g_changed.wait(lock, [] { return !g_tasks.empty() || g_busy == 0; });
    if (g_tasks.empty()) break;
    Task task = std::move(g_tasks.front());
    g_tasks.pop_front();
    ++g_busy;
    lock.unlock();
    handle(task, block);
    lock.lock();
    if (--g_busy == 0 && g_tasks.empty()) g_changed.notify_all();
  }
  g_changed.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s THREADS PATH...\n", argv[0]);
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  for (int i = 2; i < argc; ++i) g_tasks.push_back({argv[i], DT_UNKNOWN});
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu bytes\n", static_cast<unsigned long long>(g_bytes.load()));
  return 0;
}
