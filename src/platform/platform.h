// The operating-system services verlix needs: the command line, the current
// directory, reading every entry of one directory, read-only file access by a
// handle relative to an open directory, the standard streams and process end.
// One implementation file per OS family (platform-posix.cc, platform-win32.cc);
// no system header here, and nothing of the program's own logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// An error number of the system (errno on POSIX, GetLastError on Windows);
/// 0 means success. describe_error turns it into the system's text.
using SystemError = int;

std::string describe_error(SystemError error);

/// How the system writes paths; the path logic of the program takes it as a value.
enum class PathStyle {
  posix,    ///< '/' separates; no drives; a backslash is part of a name
  windows,  ///< '\\' and '/' separate; "X:" at the start is a drive
};

PathStyle native_path_style();

// --- Process -------------------------------------------------------------------

/// The program's arguments after its name, as 8-bit strings (UTF-8 on Windows).
std::vector<std::string> command_line_arguments(int argc, char** argv);

/// Sets the process up before anything is printed: a write past a file-size
/// limit fails with an error instead of ending the process.
void prepare_process();

[[noreturn]] void exit_process(int status);

/// How many processors this process may run on (at least 1).
unsigned available_processors();

/// How many files and directories this process may hold open at once: the
/// soft RLIMIT_NOFILE on POSIX; on Windows, where handles are not scarce, a
/// number far past what any run holds.
size_t descriptor_limit();

/// How many descriptors this process holds open now, of those below
/// `below` (the standard streams, the output, what its parent left open).
size_t open_descriptor_count(size_t below);

/// Lowers the calling thread's priority below the process's other threads,
/// for work that may wait whenever they want the processor. Where the
/// system can't, nothing changes.
void lower_thread_priority();

/// Whether the directory at `path` lies on a spinning disk, where reading
/// several files at once makes the head seek between them. A virtual disk
/// that calls itself rotational does not count. False when unknown.
bool is_on_rotational_disk(const std::string& path);

/// Whether the directory at `path` lies on a file system where every call is
/// a round trip to another machine or process (NFS, SMB, FUSE, 9P, Ceph,
/// Lustre, GPFS, AFS and the like; on Windows a share or a network drive),
/// so calls made side by side take little longer than one. False when unknown.
bool is_on_round_trip_file_system(const std::string& path);

/// The value of the environment variable `name`: false when it is not set.
bool environment_variable(std::string_view name, std::string& value);

// --- Current directory -------------------------------------------------------------

/// Stores the process's current directory as an absolute path (no trailing
/// separator except for the root): 0, or the error, leaving `directory` as it was.
SystemError get_current_directory(std::string& directory);

/// Makes `directory` the process's current directory: 0 or the error.
SystemError change_directory(const std::string& directory);

/// The current directory of `drive` ("D:"), which Windows keeps for each drive
/// (the current directory for its own drive; the root for a drive never made
/// current), as get_current_directory gives a directory. Where paths have no
/// drives, the current directory. 0, or the error, leaving `directory` as it was.
SystemError get_drive_directory(std::string_view drive, std::string& directory);

// --- Directories ---------------------------------------------------------------------

enum class EntryKind : uint8_t {
  file,            ///< a regular file, or a link that leads to one
  directory,       ///< a directory (never a link to one)
  directory_link,  ///< a link or junction that leads to a directory
  special,         ///< a FIFO, socket or device: never opened for reading
  unreadable,      ///< kind and size could not be learnt: never opened
};

/// What identifies one state of a file's contents: the content may have
/// changed when any field differs between two looks.
struct FileStamp {
  uint64_t size = 0;  ///< in bytes, as the system reports it
  /// The times in nanoseconds since 1970-01-01 00:00 UTC, to the system's own
  /// precision (100 ns on Windows), on every system.
  int64_t modified = 0;  ///< last write
  int64_t changed = 0;   ///< last change of contents or metadata, where the system has it
  bool operator==(const FileStamp&) const = default;
};

/// The time `milliseconds` before now, in the units of FileStamp::modified,
/// to compare modification times with.
int64_t file_time_before_now(unsigned milliseconds);

/// How much of a file's stamp the listing of its directory gave.
enum class StampKnown : uint8_t {
  nothing,     ///< only that it is a file: size and times come from a look at open
  size,        ///< the size, not the times (a look at open gives those)
  everything,  ///< size and times
};

struct DirectoryEntry {
  std::string_view name;  ///< the entry's own name, as the file system holds it
  EntryKind kind = EntryKind::file;
  FileStamp stamp;  ///< for files: as seen when the entry was read, as far as `stamp_known` says
  StampKnown stamp_known = StampKnown::nothing;
  /// Left for look_at_listed_entry(): neither kind nor stamp is known yet.
  bool needs_look = false;
};

/// Receives the entries of a directory as the system delivers them.
class EntryVisitor {
 public:
  /// Whether the entry `name` is wanted; only wanted entries are looked at
  /// further and passed to take(). "." and ".." are offered too.
  virtual bool wants(std::string_view name) = 0;
  /// Takes one wanted entry; its name is valid only during the call. False
  /// stops the listing (and read_directory returns 0).
  virtual bool take(const DirectoryEntry& entry) = 0;
  /// Whether each file's size and times are wanted from the listing itself,
  /// even where the system has to look at the file for them.
  virtual bool wants_file_stamps() const { return false; }
  /// Whether an entry whose kind or stamp the listing did not give may be
  /// taken with `needs_look` set, to be looked at later, on any thread,
  /// rather than looked at there and then.
  virtual bool looks_later() const { return false; }

 protected:
  ~EntryVisitor() = default;
};

struct Directory;

/// Opens the directory at `path` (absolute, ending in a separator): 0 or the
/// error (missing, not a directory, not accessible, path too long).
SystemError open_directory(const std::string& path, Directory*& directory);

/// Offers every entry of `directory` to `visitor`, in the system's order. An
/// entry that disappears before it could be looked at is left out; one that
/// can't be looked at is delivered as EntryKind::unreadable. Returns 0, or the
/// error that ended the listing early (the entries before it were delivered).
SystemError read_directory(Directory& directory, EntryVisitor& visitor);

void close_directory(Directory* directory);

/// Looks at an entry that read_directory() took with `needs_look`, while
/// `directory` is open, and fills in its kind and, as far as the system
/// gives it or `wants_stamp` asks, its stamp, as read_directory() would have;
/// clears `needs_look`. False when the entry has gone. Several threads may
/// look at entries of one directory at once.
bool look_at_listed_entry(const Directory& directory, bool wants_stamp, DirectoryEntry& entry);

/// A number for the file system that holds the entry `name` of `directory`
/// ("." for the directory itself), equal for entries on the same one; a mount
/// point belongs to the file system mounted there. A link is followed; an
/// automount point is not mounted by asking. 0 or the error.
SystemError entry_file_system(const Directory& directory, std::string_view name, uint64_t& file_system);

// --- Files ----------------------------------------------------------------------------

/// An open file; the value is the system's and means nothing to the program.
struct FileHandle {
  intptr_t value = -1;
  bool is_open() const { return value != -1; }
};

/// Opens the entry `name` of `directory` read-only, sharing it with writers.
/// Never blocks and never creates a file; the file is not checked to be a
/// regular one here. Fails like a path the system refuses when the
/// directory's path and the name together are longer than the system takes.
SystemError open_file(const Directory& directory, std::string_view name, FileHandle& file);

/// Opens the file at the absolute `path`, as open_file does.
SystemError open_file_at_path(const std::string& path, FileHandle& file);

/// Opens the file at the absolute `path` read-only, to be read through once
/// from its start as a list the user names. Unlike open_file_at_path, a pipe
/// or FIFO is waited on, at the open and at each read, as any reader waits.
SystemError open_stream_at_path(const std::string& path, FileHandle& file);

/// Whether an open failed because the file, or a directory on its path, is not there.
bool is_not_found(SystemError error);

/// Whether an open failed because the process or the system has no file
/// descriptor (handle) to spare: no fault of the file's.
bool is_descriptor_shortage(SystemError error);

/// A fresh look at an open file: its stamp, and whether it is a regular file.
SystemError look_at_file(FileHandle file, FileStamp& stamp, bool& regular);

/// A look at the entry `name` of `directory` (null: `name` is an absolute
/// path) without opening it for reading, a link followed: its stamp, and
/// whether it is a regular file. 0 or the error.
SystemError look_at_entry(const Directory* directory, std::string_view name, FileStamp& stamp, bool& regular);

/// What tells a file from every other on the system while it exists,
/// however its path is spelt: on POSIX its device and inode, on Windows its
/// volume's serial number and file index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file at the absolute `path`, a link followed: 0 or the error.
SystemError identify_file(const std::string& path, FileIdentity& identity);

/// Moves back to the start of the file, to read it once more.
SystemError rewind_file(FileHandle file);

/// Reads up to `size` bytes at the current position; `got` is 0 at the end.
SystemError read_file(FileHandle file, void* buffer, size_t size, size_t& got);

/// Reads up to `size` bytes at `offset` without moving the position, so that
/// several threads may read one file at once; `got` is 0 at the end.
SystemError read_file_at(FileHandle file, uint64_t offset, void* buffer, size_t size, size_t& got);

/// The first run of data of `file` at or after `offset`, as [data_begin,
/// data_end): the bytes from `offset` to `data_begin` are a hole, which reads
/// as zeros. Where no data follows `offset`, both are the file's end (or
/// `offset` past it). Where the system keeps no holes or can't tell, all from
/// `offset` on is data: data_end is then UINT64_MAX. May move the position;
/// several threads may ask at once.
SystemError find_data(FileHandle file, uint64_t offset, uint64_t& data_begin, uint64_t& data_end);

/// Whether nearly all of the `length` bytes of `file` from `offset` are in
/// the system's memory, so that reading them waits on no disk: several
/// threads may then read parts of them at once without making a disk seek
/// between the parts. True where the system can't tell.
bool is_cached(FileHandle file, uint64_t offset, uint64_t length);

/// Takes each block of file bytes as it is read, in order.
using BlockConsumer = void (*)(void* context, const uint8_t* bytes, size_t size);

/// Passes every byte of `file` from the current position to its end to
/// `consume`, reading through `buffer`, or for a large `expected_size` mapping
/// the file window by window instead. A read that comes up short once
/// `expected_size` bytes have come ends the file, which saves the read that
/// would return nothing. `passed` counts the bytes passed. Fails when a read
/// fails, the file turns out not to be a regular file, or it shrinks while
/// mapped. May run on any thread; each thread needs its own buffer.
SystemError read_to_end(FileHandle file, uint64_t expected_size, uint8_t* buffer, size_t buffer_size,
                        BlockConsumer consume, void* context, uint64_t& passed);

void close_file(FileHandle file);

// --- Standard streams --------------------------------------------------------------------

/// Writes all of `text` to standard output (every LF as CR LF where the
/// system's text streams want that): 0 or the error of a failed write.
SystemError write_standard_output(const char* text, size_t size);

/// Writes `text` to standard error, unbuffered; failures are ignored.
void write_standard_error(const char* text, size_t size);

bool standard_output_is_terminal();

/// Whether standard error is a terminal, and its width in columns (0 when unknown).
bool standard_error_is_terminal();
unsigned standard_error_width();

/// Reads up to `size` bytes of standard input; `got` is 0 at its end.
SystemError read_standard_input(void* buffer, size_t size, size_t& got);

/// Whether a write failed because the reader of the output went away (a
/// closed pipe): the run then ends quietly.
bool is_reader_gone(SystemError error);

// --- An output file in place of standard output ------------------------------------------

/// From here on, standard output goes to a new file at `path`, created only
/// where no file, folder or link of that name is (a link is never followed):
/// 0 or the error, which is_name_taken() tells when the name is taken.
SystemError redirect_standard_output_to_new_file(const std::string& path);

/// Whether `error` says that a file could not be created as one of its name exists.
bool is_name_taken(SystemError error);

/// Fills `buffer` with `size` bytes from the system's source of randomness,
/// which no other process can foresee: 0 or the error.
SystemError random_bytes(void* buffer, size_t size);

/// Writes the file that standard output was redirected to through to its
/// disk, closes it and renames it from `from` to `to`, replacing any file
/// there, so a reader of `to` sees the old file or the whole new one: 0 or the error.
SystemError put_redirected_output_in_place(const std::string& from, const std::string& to);

/// Removes the file at `path`: 0 or the error.
SystemError remove_file(const std::string& path);
