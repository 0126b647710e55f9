// Strings kept one after another in one block, each with a value, numbered
// in the order added and found by an open-addressed index: each slot holds a
// string's number and half its hash, so a search compares strings only where
// the hashes agree, and growing needs no hash computed again. `Keys` says when
// two strings are the same key (`equal`) and how eight bytes of one read for
// its hash (`word`): strings that are equal must read alike. A table costs
// its strings' bytes, a value and 8 bytes beside each, and 16 to 32 bytes of
// index a string, with no allocation per string. Each table hashes with a
// seed of its own, so strings crafted to share one hash for a fixed function
// spread over the index.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A seed that no one knows in advance.
uint64_t random_hash_seed();

/// Keys equal byte for byte.
struct ExactKeys {
  static constexpr uint64_t word(uint64_t bytes) { return bytes; }
  static bool equal(std::string_view a, std::string_view b) { return a == b; }
};

template <class Value, class Keys = ExactKeys>
class StringTable {
 public:
  /// The numbers fit half a slot.
  static constexpr size_t MOST_KEYS = 0xfffffffe;

  explicit StringTable(uint64_t seed) : seed_(seed) {}

  struct Inserted {
    size_t number;
    bool added;  ///< false: an equal key was there, and `number` is its number
  };
  /// Adds `key` with `value` as number size(), unless an equal key is there. Needs !full().
  Inserted insert(std::string_view key, const Value& value);
  /// The number of the key equal to `key`; none when there is none.
  std::optional<size_t> find(std::string_view key) const;

  /// The key numbered `number`, as added; valid until the next insert().
  std::string_view key(size_t number) const {
    const size_t start = number == 0 ? 0 : entries_[number - 1].end;
    return {text_.data() + start, entries_[number].end - start};
  }
  Value& value(size_t number) { return entries_[number].value; }
  const Value& value(size_t number) const { return entries_[number].value; }
  size_t size() const { return entries_.size(); }
  bool full() const { return size() >= MOST_KEYS; }
  /// Empties the table and gives back its memory.
  void clear();

 private:
  static constexpr uint64_t HASH_HALF = ~uint64_t{0xffffffff};
  static constexpr uint64_t slot_value(uint64_t hash, size_t number) { return (hash & HASH_HALF) | (number + 1); }
  static constexpr size_t number_in(uint64_t slot) { return static_cast<size_t>(slot & 0xffffffffu) - 1; }
  // The high half picks the slot (the index has fewer than 2^32 of them) and is kept in it.
  size_t first_slot(uint64_t hash) const { return (hash >> 32) & (slots_.size() - 1); }

  uint64_t hash_of(std::string_view key) const;
  /// The slot of the key equal to `wanted`, or the empty one where it would go.
  size_t slot_of(std::string_view wanted, uint64_t hash) const;
  void grow();

  struct Entry {
    uint64_t end;  ///< of the key in `text_`; the next starts there
    Value value;
  };

  uint64_t seed_;
  std::string text_;
  std::vector<Entry> entries_;
  std::vector<uint64_t> slots_;  ///< slot_value() of a key; 0: empty
};

// Eight bytes a step from the seed, each step mixed by a multiply, and a
// finishing mix so that the high bits, which pick the slot, depend on every byte.
template <class Value, class Keys>
uint64_t StringTable<Value, Keys>::hash_of(std::string_view key) const {
  constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15u;
  uint64_t hash = seed_ ^ (key.size() * MULTIPLIER);
  const char* bytes = key.data();
  size_t left = key.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ Keys::word(word)) * MULTIPLIER;
    hash ^= hash >> 29;
  }
  uint64_t word = 0;
  std::memcpy(&word, bytes, left);
  hash = (hash ^ Keys::word(word)) * MULTIPLIER;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53u;
  return hash ^ (hash >> 33);
}

template <class Value, class Keys>
size_t StringTable<Value, Keys>::slot_of(std::string_view wanted, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = first_slot(hash);; slot = (slot + 1) & mask) {
    const uint64_t value = slots_[slot];
    if (value == 0) return slot;
    if ((value & HASH_HALF) == (hash & HASH_HALF) && Keys::equal(key(number_in(value)), wanted)) return slot;
  }
}

template <class Value, class Keys>
void StringTable<Value, Keys>::grow() {
  std::vector<uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint64_t value : old) {
    if (value == 0) continue;
    size_t slot = first_slot(value);
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = value;
  }
}

template <class Value, class Keys>
typename StringTable<Value, Keys>::Inserted StringTable<Value, Keys>::insert(std::string_view key, const Value& value) {
  // Kept at most half full, so a search ends soon at an empty slot.
  if ((size() + 1) * 2 > slots_.size()) grow();
  const uint64_t key_hash = hash_of(key);
  const size_t slot = slot_of(key, key_hash);
  if (slots_[slot] != 0) return {number_in(slots_[slot]), false};
  slots_[slot] = slot_value(key_hash, size());
  text_.append(key);
  entries_.push_back({text_.size(), value});
  return {size() - 1, true};
}

template <class Value, class Keys>
std::optional<size_t> StringTable<Value, Keys>::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const uint64_t value = slots_[slot_of(key, hash_of(key))];
  if (value == 0) return std::nullopt;
  return number_in(value);
}

template <class Value, class Keys>
void StringTable<Value, Keys>::clear() {
  text_ = {};
  entries_ = {};
  slots_ = {};
}
