// An earlier JSON listing held for --reuse: each file it lists read to its
// end, found by its path as that listing wrote it. The paths are a string
// table's keys, each with the file's record, so a listing of a million files
// costs its paths' bytes and some 60 to 80 bytes a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "support/string_table.h"

class OldListing {
 public:
  /// Empty, with a hash seed of its own.
  OldListing();

  /// Reads the JSON listing at `path`, in place of what it held, named
  /// `shown_name` in messages. A
  /// line that is not one of a JSON listing's is skipped with
  /// "verlix: NAME:N: malformed line skipped" on standard error. False, with nothing held,
  /// when the file can't be read; `error` says why, or is 0 after the message
  /// about a line too long, which ends the reading.
  bool load(const std::string& path, std::string_view shown_name, OutputStream& out, SystemError& error);

  /// Adds the file at `path`; a path listed twice is taken for neither.
  void add(std::string_view path, const RecordedFile& file);

  /// What the listing recorded of the file at `path`; null for none. Stays
  /// valid while the listing lives and nothing is added.
  const RecordedFile* find(std::string_view path) const;
  /// The same, looking first at the file listed after the one found last
  /// (`next`, which it moves on): a tree listed again in the order it was
  /// listed before finds most files there, without a search of the index.
  const RecordedFile* find(std::string_view path, size_t& next) const;

  /// How many files it lists (a path listed twice counts once).
  size_t size() const { return paths_.size(); }

 private:
  struct Listed {
    RecordedFile file;
    bool ambiguous = false;  ///< listed more than once
  };

  StringTable<Listed> paths_;
};
