// The platform operations on Windows, through the wide-character API: names
// and arguments are UTF-8 in the program and UTF-16 at the system, and every
// path the system is given carries the \\?\ prefix, so no length limit but the
// system's own applies.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>
#include <winioctl.h>

#include <bit>

#include <cstdlib>
#include <new>
#include <utility>

#include "platform/platform.h"
#include "platform/wide_text.h"
#include "platform/windows_path.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes UTF-16");

namespace {

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string_view utf16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// The system found no memory for what it was asked: the run ends as when its
// own memory runs out, by the new-handler, where one is set.
SystemError last_error() {
  const DWORD error = GetLastError();
  if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
    if (std::new_handler handler = std::get_new_handler()) handler();
  return static_cast<SystemError>(error);
}

// One read or write request takes at most a DWORD's worth.
constexpr size_t MAX_REQUEST = size_t{1} << 30;

// Runs `fill(buffer, size)`, a call that returns the length it stored, or
// the size it needs (terminator included) where the buffer is too small, or
// 0 on failure, until the text fits.
template <typename Fill>
SystemError fitted_text(Fill fill, std::u16string& text) {
  std::u16string buffer(MAX_PATH, u'\0');
  while (true) {
    DWORD length = fill(reinterpret_cast<wchar_t*>(buffer.data()), static_cast<DWORD>(buffer.size()));
    if (length == 0) return last_error();
    const bool fitted = length < buffer.size();
    buffer.resize(length);
    if (fitted) {
      text = std::move(buffer);
      return 0;
    }
  }
}

// `path` made absolute, every separator a backslash, "." and ".." resolved.
SystemError full_path(const std::u16string& path, std::u16string& full) {
  return fitted_text([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(wide(path), size, buffer, nullptr); },
                     full);
}

// The path as the system takes it past 260 characters. A path that is not
// absolute (as the fall-back "." is) is placed by the system first; one that
// already has the \\?\ or \\.\ prefix is taken as it is.
SystemError system_path(const std::string& path, std::u16string& result) {
  std::u16string given = utf16_from_utf8(path);
  if (given.starts_with(u"\\\\?\\") || given.starts_with(u"\\\\.\\")) {
    result = given;
    return 0;
  }
  for (char16_t& unit : given)
    if (unit == u'/') unit = u'\\';
  if (!is_full_windows_path(given)) {
    if (SystemError error = full_path(given, given)) return error;
  }
  result = prefixed_windows_path(given);
  return 0;
}

}  // namespace

std::string describe_error(SystemError error) {
  wchar_t* text = nullptr;
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "error " + std::to_string(static_cast<DWORD>(error));
  std::string described = utf8_from_utf16(std::u16string_view(utf16(text).data(), length));
  LocalFree(text);
  // The system's texts end in a line end of their own.
  while (!described.empty() && (described.back() == '\n' || described.back() == '\r' || described.back() == ' '))
    described.pop_back();
  return described;
}

PathStyle native_path_style() { return PathStyle::windows; }

// --- Process -------------------------------------------------------------------

// The C runtime's argv is in the ANSI code page, which can't hold every name,
// so the arguments come from the wide command line, split by the system's rule.
std::vector<std::string> command_line_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(utf8_from_utf16(utf16(arguments[i])));
  LocalFree(arguments);
  return result;
}

void prepare_process() {
  // A drive with no medium in it fails like any other path instead of
  // stopping the run at a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void exit_process(int status) { std::exit(status); }

unsigned available_processors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process)));
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

// A process may hold millions of handles: none of a run's opens waits for one.
size_t descriptor_limit() { return size_t(1) << 24; }

size_t open_descriptor_count(size_t) { return 0; }

void lower_thread_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

namespace {

// The root of the volume that holds `path` ("C:\\", or a share's root): false when unknown.
bool volume_of(const std::string& path, std::u16string& volume) {
  std::u16string wide;
  volume.assign(MAX_PATH + 1, u'\0');
  if (system_path(path, wide) != 0 ||
      !GetVolumePathNameW(reinterpret_cast<const wchar_t*>(wide.c_str()), reinterpret_cast<wchar_t*>(volume.data()),
                          static_cast<DWORD>(volume.size())))
    return false;
  volume.resize(std::char_traits<char16_t>::length(volume.c_str()));
  return true;
}

}  // namespace

// The volume's disk says whether seeking costs it time: a rotational disk does.
bool is_on_rotational_disk(const std::string& path) {
  std::u16string volume;
  if (!volume_of(path, volume)) return false;
  // "C:\" names the volume as "\\.\C:"; other volume paths are left alone.
  if (volume.size() != 3 || volume[1] != u':') return false;
  const std::u16string device = u"\\\\.\\" + volume.substr(0, 2);
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(device.c_str()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
  DWORD returned = 0;
  const bool answered = DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                                        sizeof penalty, &returned, nullptr);
  CloseHandle(handle);
  return answered && returned >= sizeof penalty && penalty.IncursSeekPenalty;
}

// A share named by its UNC path, or a drive letter mapped to one.
bool is_on_round_trip_file_system(const std::string& path) {
  std::u16string volume;
  if (!volume_of(path, volume)) return false;
  const std::u16string_view root(volume);
  if (root.starts_with(u"\\\\?\\UNC\\") ||
      (root.starts_with(u"\\\\") && !root.starts_with(u"\\\\?\\") && !root.starts_with(u"\\\\.\\")))
    return true;
  return GetDriveTypeW(reinterpret_cast<const wchar_t*>(volume.c_str())) == DRIVE_REMOTE;
}

bool environment_variable(std::string_view name, std::string& value) {
  const std::u16string wide_name = utf16_from_utf8(name);
  std::u16string text;
  // An empty value returns 0 without setting an error, which fitted_text takes as success.
  SetLastError(0);
  if (fitted_text([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(wide(wide_name), buffer, size); },
                  text) != 0)
    return false;
  value = utf8_from_utf16(text);
  return true;
}

// --- Current directory -------------------------------------------------------------

SystemError get_current_directory(std::string& directory) {
  std::u16string current;
  SystemError error =
      fitted_text([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }, current);
  if (error == 0) directory = utf8_from_utf16(current);
  return error;
}

SystemError change_directory(const std::string& directory) {
  return SetCurrentDirectoryW(wide(utf16_from_utf8(directory))) ? 0 : last_error();
}

// The full path of a drive alone is the drive's current directory.
SystemError get_drive_directory(std::string_view drive, std::string& directory) {
  std::u16string full;
  SystemError error = full_path(utf16_from_utf8(drive), full);
  if (error == 0) directory = utf8_from_utf16(full);
  return error;
}

// --- Directories ---------------------------------------------------------------------

struct Directory {
  std::u16string path;  ///< in the system's form, ending in a backslash
  HANDLE handle;        ///< held open from open_directory to close_directory
  HANDLE search = INVALID_HANDLE_VALUE;
  bool has_entry = false;  ///< `found` holds an entry not yet delivered
  WIN32_FIND_DATAW found{};
  std::string name{};  ///< the delivered entry's name, as UTF-8
};

namespace {

// Every entry of the directory is enumerated ("*") and the program does its
// own matching: the system's matching also tries the generated short names,
// so "*.TXT" would select "readme.txt2" through "READ~1.TXT".
SystemError start_search(Directory& directory) {
  std::u16string pattern = directory.path + u"*";
  // Basic information leaves out the short names, which nothing here reads.
  directory.search = FindFirstFileExW(wide(pattern), FindExInfoBasic, &directory.found, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH);
  if (directory.search != INVALID_HANDLE_VALUE) {
    directory.has_entry = true;
    return 0;
  }
  SystemError error = last_error();
  // A drive's root holds no "." or "..", so an empty one has no entry at all.
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

void end_search(Directory& directory) {
  if (directory.search != INVALID_HANDLE_VALUE) FindClose(directory.search);
  directory.search = INVALID_HANDLE_VALUE;
  directory.has_entry = false;
}

// A time of the system (100 ns units since 1601) in nanoseconds since 1970,
// held at the ends of what 64 bits hold (the years 1678 and 2262).
int64_t unix_nanoseconds(int64_t system_time) {
  constexpr int64_t UNITS_BEFORE_1970 = 116444736000000000;
  constexpr int64_t NANOSECONDS_PER_UNIT = 100;
  constexpr int64_t MOST = INT64_MAX / NANOSECONDS_PER_UNIT;
  constexpr int64_t LEAST = INT64_MIN / NANOSECONDS_PER_UNIT;
  if (system_time > MOST + UNITS_BEFORE_1970) return INT64_MAX;
  if (system_time < LEAST + UNITS_BEFORE_1970) return INT64_MIN;
  return (system_time - UNITS_BEFORE_1970) * NANOSECONDS_PER_UNIT;
}

// A reparse point whose tag marks it as standing for another name (a
// symbolic link, a junction, a mount point) leads elsewhere; other tags (a
// cloud placeholder, say) keep their contents in place. A tag of 0, which
// the system leaves where it does not say, counts as a link, so no walk loops.
bool leads_elsewhere(const WIN32_FIND_DATAW& found) {
  return found.dwReserved0 == 0 || IsReparseTagNameSurrogate(found.dwReserved0);
}

// Only these attribute bits mean something to the program; the rest (and
// bits the system adds later, such as FILE_ATTRIBUTE_VIRTUAL) never reach it.
void describe_entry(const WIN32_FIND_DATAW& found, DirectoryEntry& entry) {
  const DWORD attributes = found.dwFileAttributes;
  entry.stamp = {};
  entry.stamp_known = StampKnown::size;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && leads_elsewhere(found);
    entry.kind = link ? EntryKind::directory_link : EntryKind::directory;
    return;
  }
  entry.kind = (attributes & FILE_ATTRIBUTE_DEVICE) ? EntryKind::special : EntryKind::file;
  // The listing has no change time; the checksum takes a fresh look at open.
  entry.stamp.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  entry.stamp.modified = unix_nanoseconds(static_cast<int64_t>(
      (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime));
}

}  // namespace

int64_t file_time_before_now(unsigned milliseconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // File times count 100-nanosecond steps.
  const uint64_t steps = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>(steps) - static_cast<int64_t>(milliseconds) * 10000;
}

// The directory is held open, which tells a missing or unlistable one at
// once, while its entries are searched for only when they are read: the walk
// opens a directory again for its files after each sub-directory.
SystemError open_directory(const std::string& path, Directory*& directory) {
  std::u16string system;
  if (SystemError error = system_path(path, system)) return error;
  if (system.back() != u'\\') system += u'\\';
  HANDLE handle = CreateFileW(wide(system), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  FILE_BASIC_INFO basic;
  SystemError error = 0;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    error = last_error();
  } else if (!(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = ERROR_DIRECTORY;
  }
  Directory* opened = error == 0 ? new (std::nothrow) Directory{std::move(system), handle} : nullptr;
  if (opened == nullptr) {
    CloseHandle(handle);
    return error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  directory = opened;
  return 0;
}

SystemError read_directory(Directory& directory, EntryVisitor& visitor) {
  end_search(directory);
  if (SystemError error = start_search(directory)) return error;
  DirectoryEntry entry;
  while (directory.has_entry) {
    directory.name = utf8_from_utf16(utf16(directory.found.cFileName));
    if (visitor.wants(directory.name)) {
      describe_entry(directory.found, entry);
      entry.name = directory.name;
      if (!visitor.take(entry)) break;
    }
    if (!FindNextFileW(directory.search, &directory.found)) {
      SystemError error = last_error();
      end_search(directory);
      return error == ERROR_NO_MORE_FILES ? 0 : error;
    }
  }
  end_search(directory);
  return 0;
}

// The search gives every entry's kind and size: none is left to look at.
bool look_at_listed_entry(const Directory&, bool, DirectoryEntry& entry) {
  entry.needs_look = false;
  return true;
}

void close_directory(Directory* directory) {
  end_search(*directory);
  CloseHandle(directory->handle);
  delete directory;
}

// The volume's serial number. Mount points are links to the walk and never
// entered, so this tells volumes apart only where a path argument leads.
SystemError entry_file_system(const Directory& directory, std::string_view name, uint64_t& file_system) {
  HANDLE handle = directory.handle;
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (name != ".") {
    opened = CreateFileW(wide(directory.path + utf16_from_utf8(name)), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return last_error();
    handle = opened;
  }
  BY_HANDLE_FILE_INFORMATION information;
  SystemError error = GetFileInformationByHandle(handle, &information) ? 0 : last_error();
  if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
  if (error == 0) file_system = information.dwVolumeSerialNumber;
  return error;
}

// --- Files ----------------------------------------------------------------------------

namespace {

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

// Writers and deleters may go on while the file is read; the change check
// notices what they did. Backup semantics let a directory in a file's place
// open as well, as on POSIX, so the look at it reports no regular file
// instead of a denied access (it reads past permissions only for a process
// that enabled the backup privilege, which this one never does).
SystemError open_system_path(const std::u16string& path, FileHandle& file) {
  HANDLE handle = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  file.value = reinterpret_cast<intptr_t>(handle);
  return 0;
}

// Only a file on a disk is read: a pipe or device that took a file's place
// could block the run or never end.
SystemError check_disk_file(HANDLE handle, bool& on_disk) {
  DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return last_error();
  on_disk = type == FILE_TYPE_DISK;
  return 0;
}

}  // namespace

SystemError open_file(const Directory& directory, std::string_view name, FileHandle& file) {
  return open_system_path(directory.path + utf16_from_utf8(name), file);
}

SystemError open_file_at_path(const std::string& path, FileHandle& file) {
  std::u16string system;
  if (SystemError error = system_path(path, system)) return error;
  return open_system_path(system, file);
}

// Reads of a pipe wait for its writer here whatever the open.
SystemError open_stream_at_path(const std::string& path, FileHandle& file) { return open_file_at_path(path, file); }

bool is_not_found(SystemError error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

bool is_descriptor_shortage(SystemError error) { return error == ERROR_TOO_MANY_OPEN_FILES; }

SystemError look_at_file(FileHandle file, FileStamp& stamp, bool& regular) {
  HANDLE handle = handle_of(file);
  stamp = {};
  if (SystemError error = check_disk_file(handle, regular)) return error;
  if (!regular) return 0;
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return last_error();
  regular = !standard.Directory;
  stamp.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  stamp.modified = unix_nanoseconds(basic.LastWriteTime.QuadPart);
  stamp.changed = unix_nanoseconds(basic.ChangeTime.QuadPart);
  return 0;
}

// Opened for its attributes alone, which reads none of the file's data.
SystemError look_at_entry(const Directory* directory, std::string_view name, FileStamp& stamp, bool& regular) {
  std::u16string path;
  if (directory != nullptr) {
    path = directory->path + utf16_from_utf8(name);
  } else if (SystemError error = system_path(std::string(name), path)) {
    return error;
  }
  HANDLE handle = CreateFileW(wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  FileHandle file;
  file.value = reinterpret_cast<intptr_t>(handle);
  const SystemError error = look_at_file(file, stamp, regular);
  CloseHandle(handle);
  return error;
}

SystemError identify_file(const std::string& path, FileIdentity& identity) {
  std::u16string system;
  if (SystemError error = system_path(path, system)) return error;
  HANDLE handle =
      CreateFileW(wide(system), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information);
  const SystemError error = known ? 0 : last_error();
  CloseHandle(handle);
  if (known)
    identity = {information.dwVolumeSerialNumber,
                uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
  return error;
}

SystemError rewind_file(FileHandle file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) ? 0 : last_error();
}

SystemError read_file(FileHandle file, void* buffer, size_t size, size_t& got) {
  DWORD count = 0;
  got = 0;
  if (!ReadFile(handle_of(file), buffer, static_cast<DWORD>(size < MAX_REQUEST ? size : MAX_REQUEST), &count,
                nullptr)) {
    SystemError error = last_error();
    // The end of a file or of a pipe's data.
    return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ? 0 : error;
  }
  got = count;
  return 0;
}

SystemError read_file_at(FileHandle file, uint64_t offset, void* buffer, size_t size, size_t& got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  got = 0;
  if (!ReadFile(handle_of(file), buffer, static_cast<DWORD>(size < MAX_REQUEST ? size : MAX_REQUEST), &count, &at)) {
    SystemError error = last_error();
    return error == ERROR_HANDLE_EOF ? 0 : error;
  }
  got = count;
  return 0;
}

SystemError find_data(FileHandle file, uint64_t offset, uint64_t& data_begin, uint64_t& data_end) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_of(file), &size)) return last_error();
  const uint64_t file_size = static_cast<uint64_t>(size.QuadPart);
  data_begin = data_end = offset > file_size ? offset : file_size;
  if (offset >= file_size) return 0;
  FILE_ALLOCATED_RANGE_BUFFER asked{};
  asked.FileOffset.QuadPart = static_cast<LONGLONG>(offset);
  asked.Length.QuadPart = static_cast<LONGLONG>(file_size - offset);
  // Only the first range is wanted: more than fit are reported as ERROR_MORE_DATA.
  FILE_ALLOCATED_RANGE_BUFFER first{};
  DWORD returned = 0;
  if (!DeviceIoControl(handle_of(file), FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &first, sizeof first,
                       &returned, nullptr) &&
      GetLastError() != ERROR_MORE_DATA) {
    // A volume that keeps no sparse files: every byte is data.
    data_begin = offset;
    data_end = UINT64_MAX;
    return 0;
  }
  if (returned < sizeof first) return 0;
  const uint64_t begin = static_cast<uint64_t>(first.FileOffset.QuadPart);
  data_begin = begin > offset ? begin : offset;
  data_end = begin + static_cast<uint64_t>(first.Length.QuadPart);
  return 0;
}

// Windows has no cheap way to ask which pages of a file its cache holds; a
// large file is read in pieces either way.
bool is_cached(FileHandle, uint64_t, uint64_t) { return true; }

// Reads through the buffer only: mapping the file would need structured
// exception handling to survive an in-page error (a file cut short under the
// mapping, a network drive gone), which GCC does not have.
SystemError read_to_end(FileHandle file, uint64_t expected_size, uint8_t* buffer, size_t buffer_size,
                        BlockConsumer consume, void* context, uint64_t& passed) {
  passed = 0;
  bool on_disk = false;
  if (SystemError error = check_disk_file(handle_of(file), on_disk)) return error;
  if (!on_disk) return ERROR_BAD_FILE_TYPE;
  while (true) {
    size_t got;
    if (SystemError error = read_file(file, buffer, buffer_size, got)) return error;
    if (got == 0) return 0;
    consume(context, buffer, got);
    passed += got;
    // A read of a file on disk comes up short only at its end; stopping there
    // once the expected size is reached saves the read that would return nothing.
    if (passed >= expected_size && got < buffer_size) return 0;
  }
}

void close_file(FileHandle file) { CloseHandle(handle_of(file)); }

// --- Standard streams --------------------------------------------------------------------

namespace {

// A standard stream as the process found it; there is one of each per process.
struct StandardStream {
  HANDLE handle;
  bool console;  ///< a console, which takes UTF-16 text; otherwise bytes go out as given
};

StandardStream find_stream(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode;
  return {handle, handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0};
}

// Not const: redirect_standard_output() points it at a file.
StandardStream& standard_output() {
  static StandardStream stream = find_stream(STD_OUTPUT_HANDLE);
  return stream;
}

const StandardStream& standard_error() {
  static const StandardStream stream = find_stream(STD_ERROR_HANDLE);
  return stream;
}

// Writes all `size` units through `write`, which may take fewer at a time.
template <typename Unit, typename Write>
SystemError write_all(const Unit* units, size_t size, Write write) {
  while (size > 0) {
    DWORD written = 0;
    if (!write(units, static_cast<DWORD>(size < MAX_REQUEST ? size : MAX_REQUEST), written)) return last_error();
    if (written == 0) return ERROR_WRITE_FAULT;  // never loop on a stream that takes nothing
    units += written;
    size -= written;
  }
  return 0;
}

SystemError write_bytes(HANDLE handle, const char* bytes, size_t size) {
  return write_all(bytes, size, [&](const char* at, DWORD count, DWORD& written) {
    return WriteFile(handle, at, count, &written, nullptr);
  });
}

SystemError write_console(HANDLE handle, const char16_t* text, size_t size) {
  return write_all(text, size, [&](const char16_t* at, DWORD count, DWORD& written) {
    return WriteConsoleW(handle, at, count, &written, nullptr);
  });
}

// The standard streams are text streams: every LF goes out as CR LF. A
// console is given the text as UTF-16, so names outside ASCII show as they
// are; a file or pipe gets the UTF-8 bytes.
SystemError write_text(const StandardStream& stream, const char* text, size_t size) {
  if (stream.console) {
    std::u16string converted = utf16_from_utf8(std::string_view(text, size));
    std::u16string line_ends;
    line_ends.reserve(converted.size() + converted.size() / 16);
    for (char16_t unit : converted) {
      if (unit == u'\n') line_ends += u'\r';
      line_ends += unit;
    }
    return write_console(stream.handle, line_ends.data(), line_ends.size());
  }
  // In pieces through a fixed block, so a large write needs no memory of its own.
  char block[8192];
  size_t filled = 0;
  for (size_t i = 0; i < size; ++i) {
    if (filled + 2 > sizeof block) {
      if (SystemError error = write_bytes(stream.handle, block, filled)) return error;
      filled = 0;
    }
    if (text[i] == '\n') block[filled++] = '\r';
    block[filled++] = text[i];
  }
  return write_bytes(stream.handle, block, filled);
}

}  // namespace

SystemError write_standard_output(const char* text, size_t size) { return write_text(standard_output(), text, size); }

void write_standard_error(const char* text, size_t size) { write_text(standard_error(), text, size); }

bool standard_output_is_terminal() { return standard_output().console; }

bool standard_error_is_terminal() { return standard_error().console; }

unsigned standard_error_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!standard_error().console || !GetConsoleScreenBufferInfo(standard_error().handle, &info)) return 0;
  return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

SystemError read_standard_input(void* buffer, size_t size, size_t& got) {
  DWORD count = 0;
  got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(size < MAX_REQUEST ? size : MAX_REQUEST),
                &count, nullptr)) {
    SystemError error = last_error();
    // The writer of a pipe closed it: the end of the input.
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : error;
  }
  got = count;
  return 0;
}

// Wine reports a closed pipe as ERROR_PIPE_NOT_CONNECTED, Windows as one of the others.
bool is_reader_gone(SystemError error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// --- An output file in place of standard output ------------------------------------------

SystemError redirect_standard_output_to_new_file(const std::string& path) {
  std::u16string system;
  if (SystemError error = system_path(path, system)) return error;
  // CREATE_NEW fails where any entry of the name is; a reparse point is not followed.
  HANDLE handle = CreateFileW(wide(system), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  if (!SetStdHandle(STD_OUTPUT_HANDLE, handle)) {
    SystemError error = last_error();
    CloseHandle(handle);
    return error;
  }
  // A file takes the text as bytes, each LF as CR LF, as a redirection does.
  standard_output() = {handle, false};
  return 0;
}

SystemError put_redirected_output_in_place(const std::string& from, const std::string& to) {
  HANDLE handle = standard_output().handle;
  if (!FlushFileBuffers(handle)) return last_error();
  // The file is renamed closed, as Windows renames no file open without FILE_SHARE_DELETE.
  CloseHandle(handle);
  standard_output() = {INVALID_HANDLE_VALUE, false};
  std::u16string system_from, system_to;
  if (SystemError error = system_path(from, system_from)) return error;
  if (SystemError error = system_path(to, system_to)) return error;
  if (!MoveFileExW(wide(system_from), wide(system_to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_error();
  return 0;
}

bool is_name_taken(SystemError error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

SystemError random_bytes(void* buffer, size_t size) {
  const NTSTATUS status =
      BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  return BCRYPT_SUCCESS(status) ? 0 : ERROR_GEN_FAILURE;
}

SystemError remove_file(const std::string& path) {
  std::u16string system;
  if (SystemError error = system_path(path, system)) return error;
  return DeleteFileW(wide(system)) ? 0 : last_error();
}
