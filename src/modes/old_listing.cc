#include "modes/old_listing.h"

#include "format/escaped_line.h"
#include "format/json_reader.h"
#include "support/line_reader.h"

namespace {

// FNV-1a: the paths are short, and one pass over their bytes is all it needs.
uint64_t path_hash(std::string_view path) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash;
}

}  // namespace

bool OldListing::load(const std::string& path, std::string_view shown_name, OutputStream& out, SystemError& error) {
  *this = OldListing();
  FileHandle file;
  error = open_stream_at_path(path, file);
  if (error != 0) return false;
  LineReader reader(file);
  std::string_view line;
  JsonFileLine read;
  while (reader.next(line)) {
    switch (read_json_listing_line(line, read)) {
      case JsonLineKind::file:
        add(read.path, {{read.size, read.modified, read.changed}, read.crc});
        break;
      case JsonLineKind::other: break;
      case JsonLineKind::malformed:
        out.write_error(escaped_line({{"verlix: "}, name_piece(shown_name), {":"},
                                      {std::to_string(reader.line_number())}, {": malformed line skipped"}}));
        break;
    }
  }
  error = reader.error();
  if (error == 0) return true;
  *this = OldListing();
  return false;
}

size_t OldListing::slot_of(std::string_view path) const {
  const size_t mask = index_.size() - 1;
  for (size_t slot = path_hash(path) & mask;; slot = (slot + 1) & mask) {
    if (index_[slot] == 0 || path_of(entries_[index_[slot] - 1]) == path) return slot;
  }
}

void OldListing::grow() {
  std::vector<uint32_t> old = std::move(index_);
  index_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  for (uint32_t number : old)
    if (number != 0) index_[slot_of(path_of(entries_[number - 1]))] = number;
}

void OldListing::add(std::string_view path, const RecordedFile& file) {
  // Kept at most half full, so a search ends soon at an empty slot.
  if ((entries_.size() + 1) * 2 > index_.size()) grow();
  const size_t slot = slot_of(path);
  if (index_[slot] != 0) {
    entries_[index_[slot] - 1].ambiguous = true;
    return;
  }
  entries_.push_back({file, static_cast<uint32_t>(path.size()), false, paths_.size()});
  paths_.append(path);
  index_[slot] = static_cast<uint32_t>(entries_.size());
}

const RecordedFile* OldListing::find(std::string_view path) const {
  if (index_.empty()) return nullptr;
  const uint32_t number = index_[slot_of(path)];
  if (number == 0 || entries_[number - 1].ambiguous) return nullptr;
  return &entries_[number - 1].file;
}
