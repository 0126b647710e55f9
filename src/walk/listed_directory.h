// The entries of one directory, read once for the path arguments in a row
// that start their walks there: the shell's expansion of *.txt gives one
// argument for each file of a folder, and reading the folder for each would
// cost the square of its size. A plain pattern finds its entries through an
// index of the names with their letters folded, as the walk matches them.
// Nothing changes it once read, so walks on several threads may share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

class ListedDirectory {
 public:
  /// Reads the entries of `path` (absolute, ending in a separator), with
  /// each file's stamp where `with_stamps`, in place of what it held. An
  /// error part-way ends the entries, as in a walk; 0 or the error that
  /// kept the directory from being opened, which leaves it holding none.
  SystemError read(const std::string& path, bool with_stamps);
  void clear();

  /// Whether it holds the entries of `path`, with stamps where they are wanted.
  bool holds(std::string_view path, bool with_stamps) const {
    return read_ && path_ == path && (with_stamps_ || !with_stamps);
  }

  /// Offers `visitor` the entries that `pattern` may match, in the system's
  /// order: for a plain pattern only those whose names equal it but for the
  /// case of letters, which are all it matches; otherwise every entry.
  void offer(std::string_view pattern, EntryVisitor& visitor) const;

 private:
  struct Entry {
    uint32_t name_offset;
    uint32_t name_length;
    EntryKind kind;
    StampKnown stamp_known;
    FileStamp stamp;
  };
  std::string_view name_of(const Entry& entry) const { return {names_.data() + entry.name_offset, entry.name_length}; }
  /// Offers the entry `index` as read_directory would have.
  bool offer_entry(uint32_t index, EntryVisitor& visitor) const;

  std::string path_;
  bool with_stamps_ = false;
  bool read_ = false;
  std::string names_;
  std::vector<Entry> entries_;       ///< in the system's order
  std::vector<uint32_t> by_folded_;  ///< entries_ in the order of their folded names, equal ones in the system's
};
