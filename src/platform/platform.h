// The operating-system services the core needs: current directory, directory
// enumeration with a pattern, read-only file access, raw output and process end.
// One implementation file per OS family (platform-posix.cc); no system header here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// --- Current directory ----------------------------------------------------

/// Stores the process's current directory as an absolute path (no trailing
/// separator except for the root). Returns 0, or the error number on failure,
/// leaving `directory` as it was.
int get_current_directory(std::string& directory);

/// Makes `directory` the process's current directory: 0 on success, -1 on failure.
int change_directory(const std::string& directory);

/// The system's text for an error number.
std::string describe_error(int error_number);

// --- Directory enumeration ---------------------------------------------------

constexpr uint32_t ATTR_DIRECTORY = 0x10;
/// A FIFO, socket or device node: never opened for reading.
constexpr uint32_t ATTR_DEVICE = 0x40;
/// A symbolic link; with ATTR_DIRECTORY it leads to a directory.
constexpr uint32_t ATTR_REPARSE_POINT = 0x400;
/// An entry whose kind and size could not be learnt, as in a directory that
/// may be listed but not searched: a file that can't be read, never opened.
constexpr uint32_t ATTR_UNREADABLE = 0x10000;

struct DirEntry {
  uint32_t attributes = 0;
  uint64_t size = 0;  ///< in bytes, as stat reports it when the entry is enumerated
  std::string name;   ///< the entry's own name, as the file system holds it
};

struct DirectoryHandle;

/// Opens the directory at `path` for enumeration; nullptr when it is missing,
/// not a directory, not accessible or the path is longer than the system takes.
DirectoryHandle* open_directory(const std::string& path);

/// Fills `entry` with the first entry whose name matches `pattern`
/// (see wildcard.h); false when none matches. "." and ".." take part.
bool find_first_entry(DirectoryHandle* directory, const std::string& pattern, DirEntry& entry);

/// The next entry matching the pattern given to find_first_entry; false at the
/// end of the entries and on any error.
bool find_next_entry(DirectoryHandle* directory, DirEntry& entry);

void close_directory(DirectoryHandle* directory);

// --- File reading ----------------------------------------------------------------

using FileHandle = int;
constexpr FileHandle NO_FILE = -1;

/// Opens an existing file read-only; NO_FILE when it is missing or not
/// readable. Never blocks and never creates a file. The file is not checked to
/// be a regular one here: read_to_end does that once it matters.
FileHandle open_file_for_reading(const std::string& path);

/// Whether `file` is a regular file (not a FIFO, socket or device).
bool is_regular_file(FileHandle file);

/// Takes each block of file bytes as it is read, in order.
using BlockConsumer = void (*)(void* context, const uint8_t* bytes, size_t size);

/// Passes every byte of `file` from the current position to its end to
/// `consume`, reading through `buffer`, or for a large `listed_size` (the size
/// the enumeration reported) mapping the file window by window instead. A read
/// that comes up short once `listed_size` bytes have come ends the file, which
/// saves the read that would return nothing. Returns the count passed, or -1
/// when a read fails, the file turns out not to be a regular file, or it
/// shrinks while mapped.
int64_t read_to_end(FileHandle file, uint64_t listed_size, uint8_t* buffer, size_t buffer_size,
                    BlockConsumer consume, void* context);

/// Reads up to `size` bytes at the current position: the count read, 0 at the
/// end of the file, -1 on failure.
int64_t read_file(FileHandle file, void* buffer, size_t size);

void close_file(FileHandle file);

// --- Standard streams and process end ---------------------------------------------

/// Writes all of `text` to standard output: 0, or the error number of a failed write.
int write_standard_output(const char* text, size_t size);

/// Writes `text` to standard error, unbuffered; failures are ignored.
void write_standard_error(const char* text, size_t size);

bool standard_output_is_terminal();

[[noreturn]] void exit_process(int status);
