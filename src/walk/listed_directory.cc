/*
 * Reads a directory once into memory and replays its entries to visitors as a fresh read would.
 * read() stores the names in one string, the entries in system order and a sorted index over them;
 * offer() then scans the entries or searches the index, depending on the pattern. The index relies
 * on folded_compare() for both sorting and searching, so the two must keep using the same order.
 */
#include "walk/listed_directory.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "support/ascii_case.h"

namespace {

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// Orders names by their bytes with the letters A to Z folded.
int folded_compare(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII wherever char is signed.
    const auto x = static_cast<unsigned char>(ascii_lower(a[i])), y = static_cast<unsigned char>(ascii_lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

void ListedDirectory::clear() {
  path_.clear();
  read_ = false;
  names_ = {};
  entries_ = {};
  by_folded_ = {};
}

SystemError ListedDirectory::read(const std::string& path, bool with_stamps) {
  clear();
  // Takes every entry, described as a walk that wants stamps or not would have it.
  class Reader final : public EntryVisitor {
   public:
    Reader(ListedDirectory& listed) : listed_(listed) {}
    bool wants(std::string_view) override { return true; }
    bool wants_file_stamps() const override { return listed_.with_stamps_; }
    bool take(const DirectoryEntry& entry) override {
      // Offsets and counts are kept in 32 bits: names past 4 GiB end the entries there.
      if (listed_.names_.size() + entry.name.size() > UINT32_MAX || listed_.entries_.size() == UINT32_MAX) return false;
      // Offsets rather than views, because the string may move as names are appended.
      listed_.entries_.push_back({static_cast<uint32_t>(listed_.names_.size()),
                                  static_cast<uint32_t>(entry.name.size()), entry.kind, entry.stamp_known,
                                  entry.stamp});
      listed_.names_.append(entry.name);
      return true;
    }

   private:
    ListedDirectory& listed_;
  };

  Directory* opened = nullptr;
  if (SystemError error = open_directory(path, opened)) return error;
  const std::unique_ptr<Directory, void (*)(Directory*)> directory(opened, close_directory);
  // Set before the read, since the Reader is asked for it there.
  with_stamps_ = with_stamps;
  Reader reader(*this);
  read_directory(*directory, reader);
  by_folded_.resize(entries_.size());
  std::iota(by_folded_.begin(), by_folded_.end(), 0u);
  // Stable, starting from 0, 1, 2 and so on, so names that fold alike stay in the system's order.
  std::stable_sort(by_folded_.begin(), by_folded_.end(), [this](uint32_t a, uint32_t b) {
    return folded_compare(name_of(entries_[a]), name_of(entries_[b])) < 0;
  });
  path_ = path;
  read_ = true;
  return 0;
}

bool ListedDirectory::offer_entry(uint32_t index, EntryVisitor& visitor) const {
  const Entry& entry = entries_[index];
  const std::string_view name = name_of(entry);
  // An unwanted name is skipped and the offering goes on; only a false from take() ends it.
  if (!visitor.wants(name)) return true;
  return visitor.take({name, entry.kind, entry.stamp, entry.stamp_known});
}

// For entries B.txt, a.txt, A.TXT the index is 1, 2, 0. The pattern A.txt lands on its first place
// and offers entries 1 and 2, then stops at B.txt.
void ListedDirectory::offer(std::string_view pattern, EntryVisitor& visitor) const {
  if (has_wildcards(pattern)) {
    for (uint32_t index = 0; index < entries_.size(); ++index)
      if (!offer_entry(index, visitor)) return;
    return;
  }
  // Those that fold alike, in the system's order.
  const auto first =
      std::lower_bound(by_folded_.begin(), by_folded_.end(), pattern,
                       [this](uint32_t a, std::string_view p) { return folded_compare(name_of(entries_[a]), p) < 0; });
  for (auto at = first; at != by_folded_.end() && folded_compare(name_of(entries_[*at]), pattern) == 0; ++at)
    if (!offer_entry(*at, visitor)) return;
}
