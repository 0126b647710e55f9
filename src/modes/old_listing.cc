#include "modes/old_listing.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <random>

#include "format/escaped_line.h"
#include "format/json_reader.h"
#include "support/line_reader.h"

namespace {

// A listing's own seed: paths crafted to share one hash for a fixed
// function (which would fill one run of slots, and load in quadratic time)
// spread out under a seed that no one knows in advance.
uint64_t random_seed() {
  try {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

// Eight bytes a step from the seed, each step mixed by a multiply, and a
// finishing mix so that the high bits, which pick the slot, depend on every byte.
uint64_t path_hash(std::string_view path, uint64_t seed) {
  constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15u;
  uint64_t hash = seed ^ (path.size() * MULTIPLIER);
  const char* bytes = path.data();
  size_t left = path.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * MULTIPLIER;
    hash ^= hash >> 29;
  }
  uint64_t word = 0;
  std::memcpy(&word, bytes, left);
  hash = (hash ^ word) * MULTIPLIER;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53u;
  return hash ^ (hash >> 33);
}

// A slot holds the entry's number + 1 in its low half and the high half of
// its path's hash in the other, so a search compares paths only where the
// hashes agree, and growing needs no hash computed again.
constexpr uint64_t HASH_HALF_MASK = ~uint64_t{0xffffffff};
constexpr uint64_t slot_value(uint64_t hash, size_t number) { return (hash & HASH_HALF_MASK) | (number + 1); }
constexpr size_t entry_number(uint64_t slot) { return static_cast<size_t>(slot & 0xffffffffu) - 1; }
constexpr uint64_t hash_half(uint64_t slot) { return slot & HASH_HALF_MASK; }

}  // namespace

OldListing::OldListing() : seed_(random_seed()) {}

bool OldListing::load(const std::string& path, std::string_view shown_name, OutputStream& out, SystemError& error) {
  clear();
  FileHandle file;
  error = open_stream_at_path(path, file);
  if (error != 0) return false;
  LineReader reader(file);
  std::string_view line;
  JsonFileLine read;
  while (reader.next(line)) {
    switch (read_json_listing_line(line, read)) {
      case JsonLineKind::file: add(read.path, {{read.size, read.modified, read.changed}, read.crc}); break;
      case JsonLineKind::other: break;
      case JsonLineKind::malformed:
        out.write_error(escaped_line({{"verlix: "},
                                      name_piece(shown_name),
                                      {":"},
                                      {std::to_string(reader.line_number())},
                                      {": malformed line skipped"}}));
        break;
    }
  }
  error = reader.error();
  if (reader.too_long()) out.write_error(name_line("verlix: ", shown_name, too_long_line_text(reader.line_number())));
  if (error == 0 && !reader.too_long()) return true;
  clear();
  return false;
}

void OldListing::clear() {
  paths_ = {};
  entries_ = {};
  index_ = {};
}

size_t OldListing::slot_of(std::string_view path, uint64_t hash) const {
  const size_t mask = index_.size() - 1;
  for (size_t slot = (hash >> 32) & mask;; slot = (slot + 1) & mask) {
    const uint64_t value = index_[slot];
    if (value == 0) return slot;
    if (hash_half(value) == hash_half(hash) && path_of(entries_[entry_number(value)]) == path) return slot;
  }
}

// The slots keep the high half of each hash, which is what picks a slot
// while the index has fewer than 2^32 of them.
void OldListing::grow() {
  std::vector<uint64_t> old = std::move(index_);
  index_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const size_t mask = index_.size() - 1;
  for (uint64_t value : old) {
    if (value == 0) continue;
    size_t slot = (hash_half(value) >> 32) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = value;
  }
}

void OldListing::add(std::string_view path, const RecordedFile& file) {
  // Kept at most half full, so a search ends soon at an empty slot.
  // An entry's number must fit the low half of its slot.
  if (entries_.size() >= 0xfffffffeu) return;
  if ((entries_.size() + 1) * 2 > index_.size()) grow();
  const uint64_t hash = path_hash(path, seed_);
  const size_t slot = slot_of(path, hash);
  if (index_[slot] != 0) {
    entries_[entry_number(index_[slot])].ambiguous = true;
    return;
  }
  index_[slot] = slot_value(hash, entries_.size());
  entries_.push_back({file, static_cast<uint32_t>(path.size()), false, paths_.size()});
  paths_.append(path);
}

const RecordedFile* OldListing::find(std::string_view path) const {
  size_t next = entries_.size();
  return find(path, next);
}

const RecordedFile* OldListing::find(std::string_view path, size_t& next) const {
  size_t number = next;
  if (number >= entries_.size() || path_of(entries_[number]) != path) {
    if (index_.empty()) return nullptr;
    const uint64_t value = index_[slot_of(path, path_hash(path, seed_))];
    if (value == 0) return nullptr;
    number = entry_number(value);
  }
  next = number + 1;
  return entries_[number].ambiguous ? nullptr : &entries_[number].file;
}
