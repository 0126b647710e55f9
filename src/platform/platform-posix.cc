// The platform operations on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/wildcard.h"

int get_current_directory(std::string& directory) {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  directory = buffer;
  return 0;
}

int change_directory(const std::string& directory) { return chdir(directory.c_str()) == 0 ? 0 : -1; }

std::string describe_error(int error_number) { return std::strerror(error_number); }

struct DirectoryHandle {
  DIR* stream;
  std::string pattern;
  std::string path;
  DirectoryHandle* enclosing;  ///< the directory that was innermost when this one opened
};

namespace {

// The directory opened last and not yet closed: the walker reads the files of
// the one it is in, so they are opened relative to it instead of by a path that
// the kernel has to look up from the root each time.
DirectoryHandle* g_innermost_directory = nullptr;

}  // namespace

DirectoryHandle* open_directory(const std::string& path) {
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) return nullptr;
  g_innermost_directory = new DirectoryHandle{stream, {}, path, g_innermost_directory};
  return g_innermost_directory;
}

namespace {

void set_from_stat(const struct stat& status, DirEntry& entry) {
  if (S_ISDIR(status.st_mode)) {
    entry.attributes |= ATTR_DIRECTORY;
  } else if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    entry.attributes |= ATTR_DEVICE;
  }
  entry.size = static_cast<uint64_t>(status.st_size);
}

// After a failed stat: an entry that went away is dropped, any other is kept.
bool describe_unreadable(DirEntry& entry) {
  if (errno == ENOENT) return false;
  entry.attributes = ATTR_UNREADABLE;
  entry.size = 0;
  return true;
}

// Fills in the kind and size of the entry `name`. A link is described by its
// target; a link that leads nowhere by itself. False when the entry has gone;
// an entry that can't be looked at is still delivered, as ATTR_UNREADABLE.
bool describe_entry(int directory_fd, const dirent& item, DirEntry& entry) {
  entry.attributes = 0;
  entry.size = 0;
  if (item.d_type == DT_DIR) {
    entry.attributes = ATTR_DIRECTORY;
    return true;
  }
  struct stat status;
  if (item.d_type != DT_LNK) {
    if (fstatat(directory_fd, item.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return describe_unreadable(entry);
    if (!S_ISLNK(status.st_mode)) {
      set_from_stat(status, entry);
      return true;
    }
  }
  entry.attributes = ATTR_REPARSE_POINT;
  if (fstatat(directory_fd, item.d_name, &status, 0) == 0) {
    set_from_stat(status, entry);
    return true;
  }
  if (fstatat(directory_fd, item.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return describe_unreadable(entry);
  set_from_stat(status, entry);
  return true;
}

}  // namespace

bool find_next_entry(DirectoryHandle* directory, DirEntry& entry) {
  while (true) {
    errno = 0;
    const dirent* item = readdir(directory->stream);
    if (item == nullptr) return false;
    if (!wildcard_match(directory->pattern, item->d_name)) continue;
    if (!describe_entry(dirfd(directory->stream), *item, entry)) continue;
    entry.name = item->d_name;
    return true;
  }
}

bool find_first_entry(DirectoryHandle* directory, const std::string& pattern, DirEntry& entry) {
  directory->pattern = pattern;
  return find_next_entry(directory, entry);
}

void close_directory(DirectoryHandle* directory) {
  if (directory == g_innermost_directory) g_innermost_directory = directory->enclosing;
  closedir(directory->stream);
  delete directory;
}

FileHandle open_file_for_reading(const std::string& path) {
  // O_NONBLOCK keeps a FIFO that took a file's place from blocking the run.
  constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const DirectoryHandle* directory = g_innermost_directory;
  int fd;
  // A path the system would refuse as too long fails here just the same.
  if (directory != nullptr && path.size() < PATH_MAX && path.size() > directory->path.size() &&
      directory->path.back() == '/' &&
      path.compare(0, directory->path.size(), directory->path) == 0 &&
      path.find('/', directory->path.size()) == std::string::npos) {
    fd = openat(dirfd(directory->stream), path.c_str() + directory->path.size(), flags);
  } else {
    fd = open(path.c_str(), flags);
  }
  return fd < 0 ? NO_FILE : fd;
}

int64_t read_file(FileHandle file, void* buffer, size_t size) {
  while (true) {
    ssize_t got = read(file, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

namespace {

// Files at least this large are mapped: the checksum then reads the page cache
// directly instead of a copy, from 0.7 to 0.9 times the time on a warm cache
// for files of 300 KB to 2 GiB.
constexpr uint64_t MAP_MIN_SIZE = 256 << 10;
// Mapped pages count towards the process's resident memory, so the window stays small.
constexpr size_t MAP_WINDOW_SIZE = 2 << 20;

// A file that shrinks under a mapping raises SIGBUS when the lost pages are
// touched; the handler jumps back to map_and_consume, which reports a failed read.
sigjmp_buf g_bus_jump;
volatile sig_atomic_t g_mapping_active = 0;
void* volatile g_window = nullptr;
volatile size_t g_window_size = 0;

void on_bus_error(int signal_number) {
  if (g_mapping_active) siglongjmp(g_bus_jump, 1);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool regular_file_size(int fd, uint64_t& size) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

// Passes [begin, end) of the file through mapped windows. The offset reached:
// `end`, or less where the system would not map; -1 after a SIGBUS.
int64_t map_and_consume(int fd, uint64_t begin, uint64_t end, BlockConsumer consume, void* context) {
  static bool handler_installed = false;
  if (!handler_installed) {
    struct sigaction action {};
    action.sa_handler = on_bus_error;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, nullptr) != 0) return static_cast<int64_t>(begin);
    handler_installed = true;
  }
  if (sigsetjmp(g_bus_jump, 1) != 0) {
    g_mapping_active = 0;
    munmap(g_window, g_window_size);
    return -1;
  }
  // Windows start on multiples of their size, so every offset is page-aligned.
  uint64_t offset = begin - begin % MAP_WINDOW_SIZE;
  while (offset < end) {
    size_t size = static_cast<size_t>(end - offset < MAP_WINDOW_SIZE ? end - offset : MAP_WINDOW_SIZE);
    // Populating the whole window in the one call beats taking its page
    // faults one by one, above all where the page cache holds small pages.
    void* window = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(offset));
    if (window == MAP_FAILED) return static_cast<int64_t>(offset > begin ? offset : begin);
    g_window = window;
    g_window_size = size;
    g_mapping_active = 1;
    size_t skip = offset < begin ? static_cast<size_t>(begin - offset) : 0;
    consume(context, static_cast<const uint8_t*>(window) + skip, size - skip);
    g_mapping_active = 0;
    munmap(window, size);
    offset += size;
  }
  return static_cast<int64_t>(end);
}

}  // namespace

bool is_regular_file(FileHandle file) {
  uint64_t size;
  return regular_file_size(file, size);
}

int64_t read_to_end(FileHandle file, uint64_t listed_size, uint8_t* buffer, size_t buffer_size,
                    BlockConsumer consume, void* context) {
  int64_t total = 0;
  bool checked_regular = false;
  if (listed_size >= MAP_MIN_SIZE) {
    uint64_t size;
    off_t position = lseek(file, 0, SEEK_CUR);
    if (position < 0 || !regular_file_size(file, size)) return -1;
    checked_regular = true;
    if (size > static_cast<uint64_t>(position)) {
      int64_t reached = map_and_consume(file, static_cast<uint64_t>(position), size, consume, context);
      if (reached < 0) return -1;
      // The rest, and whatever was appended since, is read as usual.
      if (lseek(file, reached, SEEK_SET) < 0) return -1;
      total = reached - position;
    }
  }
  while (true) {
    int64_t got = read_file(file, buffer, buffer_size);
    if (got < 0) return -1;
    if (got == 0) {
      // Less than was listed: the file shrank, or a FIFO took its place.
      if (static_cast<uint64_t>(total) < listed_size && !checked_regular) {
        uint64_t size;
        if (!regular_file_size(file, size)) return -1;
      }
      return total;
    }
    consume(context, buffer, static_cast<size_t>(got));
    total += got;
    // A file that delivers more than it was listed with may be a device that
    // took its place and would never end.
    if (static_cast<uint64_t>(total) > listed_size && !checked_regular) {
      uint64_t size;
      if (!regular_file_size(file, size)) return -1;
      checked_regular = true;
    }
    // A read of a regular file comes up short only at its end; stopping there
    // once the listed size is reached saves the read that would return nothing.
    if (static_cast<uint64_t>(total) >= listed_size && static_cast<size_t>(got) < buffer_size) return total;
  }
}


void close_file(FileHandle file) { close(file); }

int write_standard_output(const char* text, size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, text, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

void write_standard_error(const char* text, size_t size) {
  while (size > 0) {
    ssize_t written = write(STDERR_FILENO, text, size);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;
    }
    text += written;
    size -= static_cast<size_t>(written);
  }
}

bool standard_output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

void exit_process(int status) { std::exit(status); }
