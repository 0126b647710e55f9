/*
 * Fills a path-keyed table from a JSON listing, line by line, and answers look-ups from it. load()
 * hands each file line to add(), which marks a path it meets again, and both find() overloads then
 * answer null for a marked path.
 */
#include "modes/old_listing.h"

#include "format/json_reader.h"
#include "format/list_lines.h"
#include "support/line_reader.h"

OldListing::OldListing() : paths_(random_hash_seed()) {}

bool OldListing::load(const std::string& path, std::string_view shown_name, OutputStream& out, SystemError& error) {
  paths_.clear();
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
      case JsonLineKind::malformed: out.write_error(malformed_list_line(shown_name, reader.line_number())); break;
    }
  }
  error = reader.error();
  if (reader.too_long()) out.write_error(too_long_list_line(shown_name, reader.line_number()));
  if (error == 0 && !reader.too_long()) return true;
  // A listing read only in part is dropped, so no look-up is answered from it.
  paths_.clear();
  return false;
}

void OldListing::add(std::string_view path, const RecordedFile& file) {
  if (paths_.full()) return;
  const auto [number, added] = paths_.insert(path, {file, false});
  if (!added) paths_.value(number).ambiguous = true;
}

const RecordedFile* OldListing::find(std::string_view path) const {
  // Starting past the last entry skips the guess in the overload below and goes straight to the
  // index.
  size_t next = paths_.size();
  return find(path, next);
}

const RecordedFile* OldListing::find(std::string_view path, size_t& next) const {
  size_t number = next;
  if (number >= paths_.size() || paths_.key(number) != path) {
    const std::optional<size_t> found = paths_.find(path);
    if (!found) return nullptr;
    number = *found;
  }
  // Moved on for an ambiguous path too; a path not found leaves it alone. With `next` 5 and the
  // path found at 8, it becomes 9.
  next = number + 1;
  const Listed& listed = paths_.value(number);
  return listed.ambiguous ? nullptr : &listed.file;
}
