#include "walk/sorted_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "checksum/crc_table.h"
#include "platform/ascii_case.h"
#include "walk/report_line.h"

struct SortedFileTree::ArenaBlock {
  ArenaBlock* next;
  size_t used;
  size_t capacity;
};

namespace {

// Large enough that the per-block overhead vanishes, small enough that a
// listing of a few files costs little.
constexpr size_t ARENA_BLOCK_BYTES = 256 * 1024;
constexpr size_t ARENA_ALIGNMENT = alignof(FileNode);

constexpr size_t round_up(size_t bytes) { return (bytes + ARENA_ALIGNMENT - 1) & ~(ARENA_ALIGNMENT - 1); }

bool key_less(const FileNode* a, const FileNode* b) {
  return ascii_compare_lowercased(a->path_view(), b->path_view()) < 0;
}

}  // namespace

void* SortedFileTree::allocate(size_t bytes) {
  constexpr size_t BLOCK_HEADER_BYTES = round_up(sizeof(ArenaBlock));
  bytes = round_up(bytes);
  if (blocks_ == nullptr || blocks_->capacity - blocks_->used < bytes) {
    size_t capacity = std::max(ARENA_BLOCK_BYTES - BLOCK_HEADER_BYTES, bytes);
    void* memory = std::malloc(BLOCK_HEADER_BYTES + capacity);
    if (memory == nullptr) return nullptr;
    blocks_ = new (memory) ArenaBlock{blocks_, 0, capacity};
  }
  char* place = reinterpret_cast<char*>(blocks_) + BLOCK_HEADER_BYTES + blocks_->used;
  blocks_->used += bytes;
  return place;
}

bool SortedFileTree::add(std::string_view path, uint64_t size, uint32_t flags) {
  if (path.size() > UINT32_MAX) return false;
  if (count_ == capacity_) {
    // Growing by half keeps the spare room small; realloc usually moves large
    // arrays by remapping pages rather than copying.
    size_t capacity = capacity_ < 1024 ? 1024 : capacity_ + capacity_ / 2;
    void* grown = std::realloc(static_cast<void*>(nodes_), capacity * sizeof(FileNode*));
    if (grown == nullptr) return false;
    nodes_ = static_cast<FileNode**>(grown);
    capacity_ = capacity;
  }
  void* place = allocate(sizeof(FileNode) + path.size());
  if (place == nullptr) return false;
  char* bytes = static_cast<char*>(place) + sizeof(FileNode);
  std::memcpy(bytes, path.data(), path.size());
  nodes_[count_++] = new (place) FileNode{bytes, static_cast<uint32_t>(path.size()), flags, size};
  return true;
}

void SortedFileTree::order() {
  // A merge sort: O(n log n) for every input order, equal keys kept in the
  // order added. Without memory for its buffer it merges in place, slower but
  // still correct.
  std::stable_sort(nodes_, nodes_ + count_, key_less);
}

void SortedFileTree::clear() {
  while (blocks_ != nullptr) {
    ArenaBlock* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
  std::free(static_cast<void*>(nodes_));
  nodes_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void insert_file(std::string_view path, uint64_t size, uint32_t flags) { g_sorted_files.add(path, size, flags); }

void report_sorted() {
  g_sorted_files.order();
  for (size_t position = 0; position < g_sorted_files.count(); ++position) {
    const FileNode& node = g_sorted_files.node(position);
    std::string path(node.path_view());
    std::string key = ascii_lowercased(path);
    ChecksumResult result = g_crc_table.checksum_file(path, node.size, node.flags);
    print_checksum_outcome(result, node.size, key, key);
  }
}

void clear_tree() { g_sorted_files.clear(); }
