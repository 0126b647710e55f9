// The platform operations on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/spinning_disk.h"

std::string describe_error(SystemError error) { return std::strerror(error); }

PathStyle native_path_style() { return PathStyle::posix; }

// --- Process -------------------------------------------------------------------

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_process() {
  // Past RLIMIT_FSIZE a write then fails with EFBIG, which the output reports.
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef M_ARENA_MAX
  // The C library's own limit of memory arenas, set now: left to itself, it
  // reads the processor count from a file once a run has a few threads,
  // with a descriptor the run has counted as its own.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online > 0) mallopt(M_ARENA_MAX, static_cast<int>(online * (sizeof(long) == 4 ? 2 : 8)));
#endif
}

void exit_process(int status) { std::exit(status); }

unsigned available_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

size_t descriptor_limit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<size_t>(limit.rlim_cur);
}

// One call for them all: poll marks each number that is no open descriptor.
size_t open_descriptor_count(size_t below) {
  std::vector<pollfd> descriptors(below);
  for (size_t descriptor = 0; descriptor < below; ++descriptor)
    descriptors[descriptor] = {static_cast<int>(descriptor), 0, 0};
  if (poll(descriptors.data(), descriptors.size(), 0) >= 0)
    return static_cast<size_t>(std::count_if(descriptors.begin(), descriptors.end(), [](const pollfd& descriptor) {
      return !(descriptor.revents & POLLNVAL);
    }));
  // Else one at a time.
  return static_cast<size_t>(std::count_if(descriptors.begin(), descriptors.end(), [](const pollfd& descriptor) {
    return fcntl(descriptor.fd, F_GETFD) != -1;
  }));
}

bool is_on_round_trip_file_system(const std::string& path) {
  // The magic numbers of linux/magic.h, and of the cluster file systems
  // that keep theirs to themselves.
  constexpr uint32_t ROUND_TRIP_FILE_SYSTEMS[] = {
      0x6969,      // NFS
      0x517b,      // SMB
      0xff534d42,  // CIFS
      0xfe534d42,  // SMB2
      0x65735546,  // FUSE: sshfs, GlusterFS, s3fs, and any user-space file system
      0x01021997,  // 9P
      0x00c36400,  // Ceph
      0x0bd00bd0,  // Lustre
      0x47504653,  // GPFS (IBM Storage Scale)
      0x5346414f,  // AFS
      0x6b414653,  // kAFS
      0x73757245,  // Coda
      0x564c,      // NCP
      0x20030528,  // OrangeFS
      0x19830326,  // BeeGFS
      0xaad7aaea,  // PanFS
  };
  struct statfs status;
  if (statfs(path.c_str(), &status) != 0) return false;
  const auto type = static_cast<uint32_t>(status.f_type);
  return std::ranges::find(ROUND_TRIP_FILE_SYSTEMS, type) != std::end(ROUND_TRIP_FILE_SYSTEMS);
}

// On Linux each thread has a nice value of its own, set by its thread id.
void lower_thread_priority() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

bool is_on_rotational_disk(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  return is_spinning_block_device("/sys", major(status.st_dev), minor(status.st_dev));
}

bool environment_variable(std::string_view name, std::string& value) {
  const char* found = std::getenv(std::string(name).c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

// --- Current directory -------------------------------------------------------------

SystemError get_current_directory(std::string& directory) {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  directory = buffer;
  return 0;
}

SystemError change_directory(const std::string& directory) { return chdir(directory.c_str()) == 0 ? 0 : errno; }

SystemError get_drive_directory(std::string_view, std::string& directory) { return get_current_directory(directory); }

// --- Directories ---------------------------------------------------------------------

struct Directory {
  DIR* stream;
  std::string path;  ///< as opened, ending in '/'
};

int64_t file_time_before_now(unsigned milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec - static_cast<int64_t>(milliseconds) * 1000000;
}

namespace {

// The system found no memory for what it was asked: the run ends as when its
// own memory runs out, by the new-handler, where one is set.
int unless_out_of_memory(int error) {
  if (error == ENOMEM)
    if (std::new_handler handler = std::get_new_handler()) handler();
  return error;
}

}  // namespace

SystemError open_directory(const std::string& path, Directory*& directory) {
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) return unless_out_of_memory(errno);
  directory = new (std::nothrow) Directory{stream, path};
  if (directory == nullptr) {
    closedir(stream);
    return ENOMEM;
  }
  return 0;
}

namespace {

FileStamp stamp_of(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_size),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

// A link that leads nowhere is described by itself, and read as a file that
// can't be opened.
void describe_from_stat(const struct stat& status, bool through_link, DirectoryEntry& entry) {
  if (S_ISDIR(status.st_mode)) {
    entry.kind = through_link ? EntryKind::directory_link : EntryKind::directory;
    return;
  }
  entry.kind = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode) ? EntryKind::file : EntryKind::special;
  entry.stamp = stamp_of(status);
  entry.stamp_known = StampKnown::everything;
}

// After a failed stat: an entry that went away is dropped, any other is kept.
bool describe_unreadable(DirectoryEntry& entry) {
  if (errno == ENOENT) return false;
  entry.kind = EntryKind::unreadable;
  return true;
}

// Fills in the kind and stamp of the entry `name`. A link is described by its
// target; a link that leads nowhere by itself. False when the entry has gone.
// A regular file is not looked at here: the look at open gives its stamp, on
// the thread that reads it, and the listing stays a walk of names.
bool describe_entry(int directory_fd, const char* name, unsigned char type, DirectoryEntry& entry) {
  struct stat status;
  if (type != DT_LNK) {
    if (fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return describe_unreadable(entry);
    if (!S_ISLNK(status.st_mode)) {
      describe_from_stat(status, false, entry);
      return true;
    }
  }
  if (fstatat(directory_fd, name, &status, 0) == 0) {
    describe_from_stat(status, true, entry);
    return true;
  }
  if (fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return describe_unreadable(entry);
  describe_from_stat(status, true, entry);
  return true;
}

// Whether the entry's type, as listed, tells all that is wanted of it.
bool listed_type_suffices(unsigned char type, bool wants_stamp) {
  return type == DT_DIR || (type == DT_REG && !wants_stamp);
}

}  // namespace

SystemError read_directory(Directory& directory, EntryVisitor& visitor) {
  const bool wants_stamp = visitor.wants_file_stamps(), looks_later = visitor.looks_later();
  while (true) {
    errno = 0;
    const dirent* item = readdir(directory.stream);
    if (item == nullptr) return unless_out_of_memory(errno);
    if (!visitor.wants(item->d_name)) continue;
    DirectoryEntry entry;
    entry.kind = item->d_type == DT_DIR ? EntryKind::directory : EntryKind::file;
    if (!listed_type_suffices(item->d_type, wants_stamp)) {
      if (looks_later)
        entry.needs_look = true;
      else if (!describe_entry(dirfd(directory.stream), item->d_name, item->d_type, entry))
        continue;
    }
    entry.name = item->d_name;
    if (!visitor.take(entry)) return 0;
  }
}

bool look_at_listed_entry(const Directory& directory, bool, DirectoryEntry& entry) {
  entry.needs_look = false;
  // Copied on the stack, so a look allocates nothing. The type listed is not
  // kept: the entry is looked at as if none was given.
  char name[NAME_MAX + 1];
  if (entry.name.size() > NAME_MAX) {
    errno = ENAMETOOLONG;
    return describe_unreadable(entry);
  }
  std::memcpy(name, entry.name.data(), entry.name.size());
  name[entry.name.size()] = '\0';
  return describe_entry(dirfd(directory.stream), name, DT_UNKNOWN, entry);
}

void close_directory(Directory* directory) {
  closedir(directory->stream);
  delete directory;
}

SystemError entry_file_system(const Directory& directory, std::string_view name, uint64_t& file_system) {
  int flags = 0;
#ifdef AT_NO_AUTOMOUNT
  flags |= AT_NO_AUTOMOUNT;  // Linux: the automount point itself, not what asking would mount
#endif
  struct stat status;
  if (fstatat(dirfd(directory.stream), std::string(name).c_str(), &status, flags) != 0) return errno;
  file_system = static_cast<uint64_t>(status.st_dev);
  return 0;
}

// --- Files ----------------------------------------------------------------------------

namespace {

// O_NONBLOCK keeps a FIFO that took a file's place from blocking the run.
constexpr int OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

SystemError opened(int fd, FileHandle& file) {
  if (fd < 0) return unless_out_of_memory(errno);
  file.value = fd;
  return 0;
}

int fd_of(FileHandle file) { return static_cast<int>(file.value); }

}  // namespace

SystemError open_file(const Directory& directory, std::string_view name, FileHandle& file) {
  // A path the system would refuse as too long fails here just the same.
  if (directory.path.size() + name.size() >= PATH_MAX) return ENAMETOOLONG;
  // Copied on the stack, with its terminating NUL, so opening allocates nothing.
  char terminated[PATH_MAX];
  std::memcpy(terminated, name.data(), name.size());
  terminated[name.size()] = '\0';
  return opened(openat(dirfd(directory.stream), terminated, OPEN_FLAGS), file);
}

SystemError open_file_at_path(const std::string& path, FileHandle& file) {
  return opened(open(path.c_str(), OPEN_FLAGS), file);
}

SystemError open_stream_at_path(const std::string& path, FileHandle& file) {
  return opened(open(path.c_str(), OPEN_FLAGS & ~O_NONBLOCK), file);
}

bool is_not_found(SystemError error) { return error == ENOENT || error == ENOTDIR; }

bool is_descriptor_shortage(SystemError error) { return error == EMFILE || error == ENFILE; }

SystemError look_at_file(FileHandle file, FileStamp& stamp, bool& regular) {
  struct stat status;
  if (fstat(fd_of(file), &status) != 0) return unless_out_of_memory(errno);
  stamp = stamp_of(status);
  regular = S_ISREG(status.st_mode);
  return 0;
}

SystemError look_at_entry(const Directory* directory, std::string_view name, FileStamp& stamp, bool& regular) {
  struct stat status;
  const std::string terminated(name);
  const int found = directory != nullptr ? fstatat(dirfd(directory->stream), terminated.c_str(), &status, 0)
                                         : stat(terminated.c_str(), &status);
  if (found != 0) return unless_out_of_memory(errno);
  stamp = stamp_of(status);
  regular = S_ISREG(status.st_mode);
  return 0;
}

SystemError identify_file(const std::string& path, FileIdentity& identity) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno;
  identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  return 0;
}

SystemError rewind_file(FileHandle file) { return lseek(fd_of(file), 0, SEEK_SET) < 0 ? errno : 0; }

SystemError read_file(FileHandle file, void* buffer, size_t size, size_t& got) {
  while (true) {
    ssize_t count = read(fd_of(file), buffer, size);
    if (count >= 0) {
      got = static_cast<size_t>(count);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

SystemError read_file_at(FileHandle file, uint64_t offset, void* buffer, size_t size, size_t& got) {
  while (true) {
    ssize_t count = pread(fd_of(file), buffer, size, static_cast<off_t>(offset));
    if (count >= 0) {
      got = static_cast<size_t>(count);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

SystemError find_data(FileHandle file, uint64_t offset, uint64_t& data_begin, uint64_t& data_end) {
  const int fd = fd_of(file);
  const off_t begin = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (begin < 0) {
    if (errno != ENXIO) {
      // A file system without SEEK_DATA: every byte is data.
      data_begin = offset;
      data_end = UINT64_MAX;
      return 0;
    }
    // No data from `offset` to the end: the rest is one hole.
    struct stat status;
    if (fstat(fd, &status) != 0) return errno;
    data_begin = data_end = std::max(offset, static_cast<uint64_t>(status.st_size));
    return 0;
  }
  // The end of the file counts as a hole, so the run of data ends there at the latest.
  const off_t end = lseek(fd, begin, SEEK_HOLE);
  if (end < 0) return errno;
  data_begin = static_cast<uint64_t>(begin);
  data_end = static_cast<uint64_t>(end);
  return 0;
}

namespace {

#if defined(__linux__) && !defined(SYS_cachestat) && (defined(__x86_64__) || defined(__aarch64__))
#define SYS_cachestat 451  // Linux 6.5; older C libraries have no name for it
#endif

// A range counts as cached while at most this share of what was counted of
// it is not: a few pages the system dropped are not worth a slower reading.
constexpr uint64_t MOST_MISSING_SHARE = 16;
// Pages of a range that the probe of is_cached looks at, spread evenly.
constexpr uint64_t PROBED_PAGES = 16;

uint64_t page_size() { return static_cast<uint64_t>(sysconf(_SC_PAGESIZE)); }

// How many pages of [offset, offset + length) there are and how many are in
// memory, by cachestat(2), which counts them without touching any. False
// where the kernel has no such call, or tells only those who may write the
// file.
bool count_cached_pages(int fd, uint64_t offset, uint64_t length, uint64_t& counted, uint64_t& cached) {
#if defined(SYS_cachestat)
  // The kernel's struct cachestat_range and struct cachestat.
  struct {
    uint64_t offset, length;
  } range{offset, length};
  struct {
    uint64_t cached, dirty, writeback, evicted, recently_evicted;
  } counts{};
  if (syscall(SYS_cachestat, fd, &range, &counts, 0) != 0) return false;
  counted = (offset + length + page_size() - 1) / page_size() - offset / page_size();
  cached = counts.cached;
  return true;
#else
  (void)fd, (void)offset, (void)length, (void)counted, (void)cached;
  return false;
#endif
}

// The same from a few pages spread over the range: a read of one byte of
// each that fails rather than wait for the disk (RWF_NOWAIT). False where
// the file system can't read so.
bool probe_cached_pages(int fd, uint64_t offset, uint64_t length, uint64_t& counted, uint64_t& cached) {
#if defined(RWF_NOWAIT)
  counted = std::min(PROBED_PAGES, (length + page_size() - 1) / page_size());
  cached = 0;
  // A read that finds its page missing starts reading it, and one that finds
  // a readahead mark starts reading the next ones: no more than the one page.
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  bool answered = true;
  for (uint64_t probe = 0; probe < counted && answered; ++probe) {
    char byte;
    iovec into{&byte, 1};
    const uint64_t at = offset + (counted > 1 ? (length - 1) / (counted - 1) * probe : 0);
    if (preadv2(fd, &into, 1, static_cast<off_t>(at), RWF_NOWAIT) >= 0) {
      ++cached;
    } else {
      answered = errno == EAGAIN;
    }
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
  return answered;
#else
  (void)fd, (void)offset, (void)length, (void)counted, (void)cached;
  return false;
#endif
}

}  // namespace

bool is_cached(FileHandle file, uint64_t offset, uint64_t length) {
  if (length == 0) return true;
  uint64_t counted = 0, cached = 0;
  if (!count_cached_pages(fd_of(file), offset, length, counted, cached) &&
      !probe_cached_pages(fd_of(file), offset, length, counted, cached))
    return true;
  return counted - std::min(cached, counted) <= counted / MOST_MISSING_SHARE;
}

namespace {

// Files at least this large are mapped: the checksum then reads the page cache
// directly instead of a copy, from 0.7 to 0.9 times the time on a warm cache
// for files of 300 KB to 2 GiB.
constexpr uint64_t MAP_MIN_SIZE = 256 << 10;
// Mapped pages count towards the process's resident memory, so the window stays small.
constexpr size_t MAP_WINDOW_SIZE = 2 << 20;

// A file that shrinks under a mapping raises SIGBUS when the lost pages are
// touched; the handler jumps back to the thread's map_and_consume, which
// reports a failed read. The signal goes to the thread that touched the page,
// so each thread has its own jump point.
thread_local sigjmp_buf t_bus_jump;
thread_local volatile sig_atomic_t t_mapping_active = 0;

void on_bus_error(int signal_number) {
  if (t_mapping_active) siglongjmp(t_bus_jump, 1);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The handler is one per process, as signal dispositions are; installed once.
bool install_bus_handler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = on_bus_error;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  return installed;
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
  if (!install_bus_handler()) return static_cast<int64_t>(begin);
  // Kept in volatile locals: they must survive the jump back from the handler.
  void* volatile window = nullptr;
  volatile size_t window_size = 0;
  if (sigsetjmp(t_bus_jump, 1) != 0) {
    t_mapping_active = 0;
    munmap(window, window_size);
    return -1;
  }
  // Windows start on multiples of their size, so every offset is page-aligned.
  uint64_t offset = begin - begin % MAP_WINDOW_SIZE;
  while (offset < end) {
    size_t size = static_cast<size_t>(end - offset < MAP_WINDOW_SIZE ? end - offset : MAP_WINDOW_SIZE);
    // Populating the whole window in the one call beats taking its page
    // faults one by one, above all where the page cache holds small pages.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(offset));
    if (mapped == MAP_FAILED) return static_cast<int64_t>(offset > begin ? offset : begin);
    window = mapped;
    window_size = size;
    t_mapping_active = 1;
    size_t skip = offset < begin ? static_cast<size_t>(begin - offset) : 0;
    consume(context, static_cast<const uint8_t*>(mapped) + skip, size - skip);
    t_mapping_active = 0;
    munmap(mapped, size);
    offset += size;
  }
  return static_cast<int64_t>(end);
}

}  // namespace

SystemError read_to_end(FileHandle file, uint64_t expected_size, uint8_t* buffer, size_t buffer_size,
                        BlockConsumer consume, void* context, uint64_t& passed) {
  const int fd = fd_of(file);
  passed = 0;
  bool checked_regular = false;
  if (expected_size >= MAP_MIN_SIZE) {
    uint64_t size;
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return errno;
    if (!regular_file_size(fd, size)) return EINVAL;
    checked_regular = true;
    if (size > static_cast<uint64_t>(position)) {
      // From the disk, the readahead of a sequential reader (twice the usual
      // window) keeps the mapping as fast as read(); on cached pages it costs
      // nothing.
      posix_fadvise(fd, position, 0, POSIX_FADV_SEQUENTIAL);
      int64_t reached = map_and_consume(fd, static_cast<uint64_t>(position), size, consume, context);
      if (reached < 0) return EIO;
      // The rest, and whatever was appended since, is read as usual.
      if (lseek(fd, reached, SEEK_SET) < 0) return errno;
      passed = static_cast<uint64_t>(reached - position);
    }
  }
  while (true) {
    size_t got = 0;
    if (SystemError error = read_file(file, buffer, buffer_size, got)) return error;
    if (got == 0) {
      // Less than was expected: the file shrank, or a FIFO took its place.
      if (passed < expected_size && !checked_regular) {
        uint64_t size;
        if (!regular_file_size(fd, size)) return EINVAL;
      }
      return 0;
    }
    consume(context, buffer, got);
    passed += got;
    // A file that delivers more than expected may be a device that took its
    // place and would never end.
    if (passed > expected_size && !checked_regular) {
      uint64_t size;
      if (!regular_file_size(fd, size)) return EINVAL;
      checked_regular = true;
    }
    // A read of a regular file comes up short only at its end; stopping there
    // once the expected size is reached saves the read that would return nothing.
    if (passed >= expected_size && got < buffer_size) return 0;
  }
}

void close_file(FileHandle file) { close(fd_of(file)); }

// --- Standard streams --------------------------------------------------------------------

SystemError write_standard_output(const char* text, size_t size) {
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

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

unsigned standard_error_width() {
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

SystemError read_standard_input(void* buffer, size_t size, size_t& got) {
  while (true) {
    ssize_t count = read(STDIN_FILENO, buffer, size);
    if (count >= 0) {
      got = static_cast<size_t>(count);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

bool is_reader_gone(SystemError error) { return error == EPIPE; }

// --- An output file in place of standard output ------------------------------------------

SystemError redirect_standard_output_to_new_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  SystemError error = dup2(fd, STDOUT_FILENO) < 0 ? errno : 0;
  close(fd);
  return error;
}

SystemError put_redirected_output_in_place(const std::string& from, const std::string& to) {
  if (fsync(STDOUT_FILENO) != 0) return errno;
  if (close(STDOUT_FILENO) != 0) return errno;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool is_name_taken(SystemError error) { return error == EEXIST; }

SystemError random_bytes(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return 0;
}

SystemError remove_file(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }
