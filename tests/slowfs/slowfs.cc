// A read-only passthrough file system that waits a given time in every call,
// as a file system across a network does, and can give its directory entries
// no type, as some of those do. The tests and the benchmarks mount it over a
// scratch tree to see how verlix fares where every call is a round trip.
//
// Usage: verlix_slowfs SOURCE MOUNTPOINT [--delay-us=N] [--no-types] [FUSE OPTIONS]
// It serves up to 128 calls at once, so the delay and not the server bounds
// how many round trips are in flight. The kernel keeps what a lookup or a
// look learnt for libfuse's default second, as a network client keeps
// attributes: a run straight after another makes fewer round trips.
#define FUSE_USE_VERSION 35
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Settings {
  std::string source;  ///< the tree served, absolute
  long delay_us = 1000;
  bool types = true;
};
Settings g_settings;  // one per process: the FUSE callbacks take no context of ours

void wait_round_trip() {
  timespec delay{g_settings.delay_us / 1000000, (g_settings.delay_us % 1000000) * 1000};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {}
}

std::string source_path(const char* path) { return g_settings.source + path; }

void* slow_init(fuse_conn_info* connection, fuse_config* config) {
  // Entries come from readdir alone, one call per directory read; their kind
  // and size then cost a lookup each, as on a file system without READDIRPLUS.
  connection->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS);
  config->use_ino = 1;
  return nullptr;
}

int slow_getattr(const char* path, struct stat* status, fuse_file_info* file) {
  wait_round_trip();
  const int found =
      file != nullptr ? fstat(static_cast<int>(file->fh), status) : lstat(source_path(path).c_str(), status);
  return found == 0 ? 0 : -errno;
}

int slow_readlink(const char* path, char* buffer, size_t size) {
  wait_round_trip();
  const ssize_t length = readlink(source_path(path).c_str(), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int slow_open(const char* path, fuse_file_info* file) {
  wait_round_trip();
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = open(source_path(path).c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return -errno;
  file->fh = static_cast<uint64_t>(fd);
  return 0;
}

int slow_read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  wait_round_trip();
  const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
  return got >= 0 ? static_cast<int>(got) : -errno;
}

int slow_release(const char*, fuse_file_info* file) {
  wait_round_trip();
  close(static_cast<int>(file->fh));
  return 0;
}

int slow_opendir(const char* path, fuse_file_info* file) {
  wait_round_trip();
  DIR* stream = opendir(source_path(path).c_str());
  if (stream == nullptr) return -errno;
  file->fh = reinterpret_cast<uint64_t>(stream);
  return 0;
}

int slow_readdir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file, fuse_readdir_flags) {
  wait_round_trip();
  DIR* stream = reinterpret_cast<DIR*>(file->fh);
  rewinddir(stream);
  while (const dirent* item = readdir(stream)) {
    struct stat status {};
    status.st_ino = item->d_ino;
    status.st_mode = static_cast<mode_t>(DTTOIF(item->d_type));
    if (fill(buffer, item->d_name, g_settings.types ? &status : nullptr, 0, static_cast<fuse_fill_dir_flags>(0))) break;
  }
  return 0;
}

int slow_releasedir(const char*, fuse_file_info* file) {
  wait_round_trip();
  closedir(reinterpret_cast<DIR*>(file->fh));
  return 0;
}

int slow_statfs(const char* path, struct statvfs* status) {
  wait_round_trip();
  return statvfs(source_path(path).c_str(), status) == 0 ? 0 : -errno;
}

int slow_access(const char* path, int mode) {
  wait_round_trip();
  if (mode & W_OK) return -EROFS;
  return access(source_path(path).c_str(), mode) == 0 ? 0 : -errno;
}

bool take_setting(std::string_view argument) {
  if (argument == "--no-types") {
    g_settings.types = false;
    return true;
  }
  if (argument.starts_with("--delay-us=")) {
    g_settings.delay_us = std::strtol(std::string(argument.substr(11)).c_str(), nullptr, 10);
    return g_settings.delay_us >= 0;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [--delay-us=N] [--no-types] [FUSE OPTIONS]\n", argv[0]);
    return 2;
  }
  char* source = realpath(argv[1], nullptr);
  if (source == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  g_settings.source = source;
  std::free(source);
  std::vector<char*> fuse_arguments{argv[0], argv[2]};
  for (int i = 3; i < argc; ++i)
    if (!take_setting(argv[i])) fuse_arguments.push_back(argv[i]);
  static char options[] = "-oro,default_permissions,fsname=verlix_slowfs,subtype=verlix_slowfs,max_threads=128";
  fuse_arguments.push_back(options);

  fuse_operations operations{};
  operations.init = slow_init;
  operations.getattr = slow_getattr;
  operations.readlink = slow_readlink;
  operations.open = slow_open;
  operations.read = slow_read;
  operations.release = slow_release;
  operations.opendir = slow_opendir;
  operations.readdir = slow_readdir;
  operations.releasedir = slow_releasedir;
  operations.statfs = slow_statfs;
  operations.access = slow_access;
  return fuse_main(static_cast<int>(fuse_arguments.size()), fuse_arguments.data(), &operations, nullptr);
}
