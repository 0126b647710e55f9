// The collection behind the sorted listing: arena storage and the word-by-word
// stable ordering of its keys.
#include "sorted_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/compiler.h"
#include "support/ascii_case.h"

struct SortedFileCollection::ArenaBlock {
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

// Eight bytes of the key from `offset` on, lowercased, the first byte highest,
// so that the numbers compare as the bytes do. Past the end of the key the
// bytes are 0, which no path holds, so a key sorts before the keys it begins.
uint64_t key_word(const FileNode& node, size_t offset) {
  std::string_view path = node.path_view();
  uint64_t word = 0;
  for (size_t i = offset; i < offset + 8; ++i)
    word = (word << 8) | (i < path.size() ? static_cast<unsigned char>(ascii_lower(path[i])) : 0u);
  return word;
}

using Entry = SortedFileCollection::Entry;

// How many entries ahead the loading of key words asks for the node's memory:
// after the first sort the nodes are visited in key order, which is anywhere in
// the arena, and waiting for each in turn would cost most of the time.
constexpr size_t PREFETCH_DISTANCE = 16;

// Loads the key words at `offset` and sorts the range by them, stably. When
// the words already come in order the sort is skipped: along the directory
// that every key of a walk shares they are all equal, and a file system that
// delivers names in key order gives them in order throughout.
void sort_by_word(Entry* begin, Entry* end, size_t offset) {
  bool in_order = true;
  uint64_t previous = 0;
  for (Entry* entry = begin; entry != end; ++entry) {
    if (end - entry > static_cast<ptrdiff_t>(PREFETCH_DISTANCE)) {
      // Computed as a number: the key may end before `offset`, and a prefetch never faults.
      uintptr_t ahead = reinterpret_cast<uintptr_t>(entry[PREFETCH_DISTANCE].node) + sizeof(FileNode) + offset;
      VERLIX_PREFETCH(reinterpret_cast<const void*>(ahead));
    }
    entry->key_word = key_word(*entry->node, offset);
    in_order = in_order && entry->key_word >= previous;
    previous = entry->key_word;
  }
  // A merge sort: O(n log n) for every input order. Without memory for its
  // buffer it merges in place, slower but still correct.
  if (!in_order) std::stable_sort(begin, end, [](const Entry& a, const Entry& b) { return a.key_word < b.key_word; });
}

}  // namespace

void* SortedFileCollection::allocate(size_t bytes) {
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

bool SortedFileCollection::add(std::string_view path, const FileRecord& file) {
  if (path.size() > UINT32_MAX) return false;
  if (count_ == capacity_) {
    // Growing by half keeps the spare room small; realloc usually moves large
    // arrays by remapping pages rather than copying.
    size_t capacity = capacity_ < 1024 ? 1024 : capacity_ + capacity_ / 2;
    void* grown = std::realloc(static_cast<void*>(entries_), capacity * sizeof(Entry));
    if (grown == nullptr) return false;
    entries_ = static_cast<Entry*>(grown);
    capacity_ = capacity;
  }
  void* place = allocate(sizeof(FileNode) + path.size());
  if (place == nullptr) return false;
  std::memcpy(static_cast<char*>(place) + sizeof(FileNode), path.data(), path.size());
  entries_[count_++] = {
      0, new (place) FileNode{file.stamp, static_cast<uint32_t>(path.size()), file.kind, file.stamp_known}};
  return true;
}

void SortedFileCollection::order() {
  // Sorted by the first word of the key, then each run of equal words by the
  // next word, and so on: the keys are read from memory once per word rather
  // than at every comparison. Runs wait on an explicit stack whose depth is
  // the longest key's length / 8.
  struct Run {
    Entry* next;
    Entry* end;
    size_t offset;
  };
  if (count_ < 2) return;
  sort_by_word(entries_, entries_ + count_, 0);
  std::vector<Run> runs{{entries_, entries_ + count_, 0}};
  while (!runs.empty()) {
    Run& top = runs.back();
    if (top.next == top.end) {
      runs.pop_back();
      continue;
    }
    Entry* begin = top.next;
    Entry* end = begin + 1;
    while (end != top.end && end->key_word == begin->key_word) ++end;
    top.next = end;
    // A word ending in 0 holds the end of its keys: the run's keys are equal
    // and stay in the order they were added.
    if (end - begin > 1 && (begin->key_word & 0xFF) != 0) {
      size_t offset = top.offset + 8;
      sort_by_word(begin, end, offset);
      runs.push_back({begin, end, offset});
    }
  }
}

void SortedFileCollection::clear() {
  while (blocks_ != nullptr) {
    ArenaBlock* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
  std::free(static_cast<void*>(entries_));
  entries_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}
