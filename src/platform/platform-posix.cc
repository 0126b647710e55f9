// The platform operations on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
};

DirectoryHandle* open_directory(const std::string& path) {
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) return nullptr;
  return new DirectoryHandle{stream, {}};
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
  closedir(directory->stream);
  delete directory;
}

FileHandle open_file_for_reading(const std::string& path) {
  // O_NONBLOCK keeps a FIFO that took a file's place from blocking the run.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return NO_FILE;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return NO_FILE;
  }
  return fd;
}

int64_t read_file(FileHandle file, void* buffer, size_t size) {
  while (true) {
    ssize_t got = read(file, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool step_back_one_byte(FileHandle file) { return lseek(file, -1, SEEK_CUR) != -1; }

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
