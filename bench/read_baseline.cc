// The read-only baseline of the whole-run benchmarks: walks each argument
// depth first and reads every regular file to its end in 256 KiB blocks,
// checksumming nothing; verlix's runs are quoted as ratios to this one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;

alignas(64) unsigned char g_block[BLOCK_SIZE];
uint64_t g_bytes = 0;

void read_to_end(int fd) {
  ssize_t got;
  while ((got = read(fd, g_block, BLOCK_SIZE)) > 0) g_bytes += static_cast<uint64_t>(got);
}

void walk(int directory_fd) {
  DIR* stream = fdopendir(directory_fd);
  if (stream == nullptr) return;
  while (const dirent* item = readdir(stream)) {
    if (item->d_name[0] == '.') continue;
    if (item->d_type == DT_DIR) {
      int child = openat(directory_fd, item->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) walk(child);
    } else if (item->d_type == DT_REG) {
      int fd = openat(directory_fd, item->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      read_to_end(fd);
      close(fd);
    }
  }
  closedir(stream);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      walk(fd);
    } else {
      read_to_end(fd);
      close(fd);
    }
  }
  std::printf("%llu bytes\n", static_cast<unsigned long long>(g_bytes));
  return 0;
}
