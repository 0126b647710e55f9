// The order of a sorted listing, found the plain way: the files of one walk
// collected, then put in the order of their lowercased full paths. The tests
// hold the listing's walk in key order to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "walk/walk_directory.h"

/// One collected file. Its path bytes, as the file system holds them, follow
/// the record in the collection's arena; the key is that path lowercased.
struct FileNode {
  FileStamp stamp;  ///< as the enumeration listed it
  uint32_t path_length;
  EntryKind kind;
  StampKnown stamp_known;

  std::string_view path_view() const { return {reinterpret_cast<const char*>(this + 1), path_length}; }
};

/// Collected files and their order (a flat collection, ordered once). Records and path bytes are packed into
/// large arena blocks; an array of node references is sorted once, stably, by
/// the keys eight folded bytes at a time (see order()). For keys of bounded
/// length, ordering n files costs O(n log n) whatever order they come in; it
/// takes no recursion and about the path's length plus 50 bytes per file.
class SortedFileCollection {
 public:
  SortedFileCollection() = default;
  ~SortedFileCollection() { clear(); }
  SortedFileCollection(const SortedFileCollection&) = delete;
  SortedFileCollection& operator=(const SortedFileCollection&) = delete;

  /// Adds one file (`path` is copied); false, with the collection as it was,
  /// when memory for it can't be obtained.
  bool add(std::string_view path, const FileRecord& file);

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
