// The sorted listing: the files of one walk, collected and then checksummed and
// printed in the order of their lowercased full paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// One collected file. Its path bytes, as the file system holds them, follow
/// the record in the collection's arena; the key is that path lowercased.
struct FileNode {
  uint64_t size;         ///< as the enumeration listed it
  uint32_t flags;        ///< option bits (and FILE_NOT_REGULAR) in force when it was added
  uint32_t path_length;

  std::string_view path_view() const { return {reinterpret_cast<const char*>(this + 1), path_length}; }
};

/// Collected files and their order. Records and path bytes are packed into
/// large arena blocks; an array of node references is sorted once, stably, by
/// the keys eight folded bytes at a time (see order()). For keys of bounded
/// length, ordering n files costs O(n log n) whatever order they come in; it
/// takes no recursion and about the path's length plus 50 bytes per file.
class SortedFileTree {
 public:
  constexpr SortedFileTree() = default;
  ~SortedFileTree() { clear(); }
  SortedFileTree(const SortedFileTree&) = delete;
  SortedFileTree& operator=(const SortedFileTree&) = delete;

  /// Adds one file; false, with the collection as it was, when memory for it
  /// can't be obtained.
  bool add(std::string_view path, uint64_t size, uint32_t flags);

  /// Puts the nodes in ascending key order, equal keys in the order added.
  void order();

  size_t count() const { return count_; }
  /// The node at `position`: in the order added, or in key order after order().
  const FileNode& node(size_t position) const { return *entries_[position].node; }

  /// Releases every node and leaves the collection empty.
  void clear();

  /// A node and, while ordering, eight bytes of its key as one number.
  struct Entry {
    uint64_t key_word;
    const FileNode* node;
  };

 private:
  struct ArenaBlock;

  void* allocate(size_t bytes);

  ArenaBlock* blocks_ = nullptr;  // newest first
  Entry* entries_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

/// The files collected by sorted walks; empty between path arguments.
extern SortedFileTree g_sorted_files;

/// Adds a file to g_sorted_files. `path` is the directory string and the name
/// as the file system holds them; it is copied. A file that memory can't be
/// found for is left out without a message.
void insert_file(std::string_view path, uint64_t size, uint32_t flags);

/// Checksums and prints every file of g_sorted_files in key order, showing the
/// key (the lowercased path) in report lines and messages alike. Each file is
/// opened by its path as the file system holds it.
void report_sorted();

/// Empties g_sorted_files.
void clear_tree();
