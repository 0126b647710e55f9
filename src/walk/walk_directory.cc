#include "walk/walk_directory.h"

#include "checksum/crc_table.h"
#include "cli/options.h"
#include "platform/ascii_case.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "walk/report_line.h"
#include "walk/sorted_files.h"

namespace {

void report_file(const std::string& directory, const DirEntry& entry, uint32_t flags) {
  std::string path = directory + entry.name;
  ChecksumResult result = g_crc_table.checksum_file(path, entry.size, flags);
  ++g_file_count;
  print_checksum_outcome(result, entry.size, (g_options & OPT_LOWERCASE) ? ascii_lowercased(path) : path, entry.name);
}

}  // namespace

int64_t walk_directory(const std::string& directory, const std::string& pattern_given) {
  DirectoryHandle* handle = open_directory(directory);
  if (handle == nullptr) {
    print_format("Unable to locate the directory: %s\n", directory.c_str());
    return -1;
  }
  std::string pattern = (pattern_given.empty() || pattern_given[0] == '.') ? "*.*" : pattern_given;

  DirEntry entry;
  if (!find_first_entry(handle, pattern, entry)) {
    print_format("No files matching filespec '%s' in directory %s\n", pattern.c_str(), directory.c_str());
    close_directory(handle);
    return -1;
  }
  do {
    if (entry.name[0] == '.') continue;
    if (entry.attributes & ATTR_DIRECTORY) {
      // A link to a directory is neither entered nor listed, so no walk loops.
      if (entry.attributes & ATTR_REPARSE_POINT) continue;
      if (g_options & OPT_NO_RECURSE) continue;
      std::string subdirectory = directory + entry.name + "/";
      if (g_options & OPT_DIR_PATTERN) {
        walk_directory(subdirectory, "*.*");
      } else {
        // An argument whose last part names a directory lists all of it.
        if (ascii_equal_ignoring_case(entry.name, pattern)) pattern = "*.*";
        walk_directory(subdirectory, pattern);
      }
      continue;
    }
    uint32_t flags = g_options | ((entry.attributes & ATTR_DEVICE) ? FILE_NOT_REGULAR : 0) |
                     ((entry.attributes & ATTR_UNREADABLE) ? FILE_UNREADABLE : 0);
    if (g_options & OPT_SORT) {
      insert_file(directory + entry.name, entry.size, flags);
    } else {
      report_file(directory, entry, flags);
    }
  } while (find_next_entry(handle, entry));
  close_directory(handle);
  return g_file_count;
}
