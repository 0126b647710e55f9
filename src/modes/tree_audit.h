// The audit part of a check (--new): walks the tree a list covers, finds the
// files the list does not name, and pairs the list's missing files with new
// ones of the same content, reading only the new files that could pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checksum/checksum_file.h"
#include "format/output.h"
#include "modes/moves.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

/// The list a check reads, known by what it is, not by how its path is spelt.
struct ListItself {
  FileIdentity identity;
  uint64_t size = 0;    ///< as it was opened: only a file of that size can be it
  bool regular = true;  ///< false: a FIFO
};

struct AuditRequest {
  /// The tree the list covers: its top directory, the pattern and letters
  /// that select files in it, the exclusions.
  WalkRequest walk;
  ChecksumMode mode = ChecksumMode::binary;
  bool fold_case = false;          ///< paths the list names match the tree's ignoring ASCII case
  bool leave_out_special = false;  ///< the list can't name special files (SFV), so none is new
  std::optional<ListItself> list;  ///< the list, which is never new; none: it lies in no folder
};

struct AuditFindings {
  std::vector<std::string> new_files;  ///< files the list does not name, as walked, in walk order
  /// Pairs of an index into the missing files given and one into `new_files`.
  std::vector<std::pair<size_t, size_t>> moves;
  std::vector<std::string> unreadable_directories;  ///< as walked, ending in a separator
  uint64_t excluded = 0;                            ///< entries of the tree an exclusion left out
};

/// A new file as the walk found it, kept for its read as a candidate.
struct WalkedFile {
  EntryKind kind;
  FileStamp stamp;
  StampKnown stamp_known;
};

class TreeAudit {
 public:
  explicit TreeAudit(AuditRequest request) : request_(std::move(request)) {}

  static constexpr size_t NOT_NAMED = SIZE_MAX;

  /// Records that the list names `relative_path`, below the top directory
  /// (not normalised: "." and ".." parts are resolved here), and returns the
  /// number that walked() knows it by; NOT_NAMED for a path that leads out
  /// of the top, which names nothing in the tree.
  size_t name(std::string_view relative_path);
  /// Records that the list names a file by `name` alone, as unsorted
  /// listings name empty and unreadable files: no file of that name is new.
  void name_anywhere(std::string_view name);

  /// Walks the tree for the files the list does not name.
  AuditFindings walk();
  /// Whether the walk came upon the file that name() gave the number `named`.
  bool walked(size_t named) const { return named != NOT_NAMED && walked_names_[named]; }
  /// Reads, through `checksums`, the new files of `findings` whose size a
  /// file of `missing` has (all of them where one gives no size); pairs
  /// those of equal content into its moves. `missing` paths only order the pairing.
  void find_moves(const std::vector<MoveEnd>& missing, OrderedChecksums& checksums, OutputStream& out,
                  AuditFindings& findings) const;

 private:
  /// The form in which named and walked paths are compared; false for a path out of the top.
  bool key_of(std::string_view relative_path, std::string& key) const;

  AuditRequest request_;
  std::unordered_map<std::string, size_t> named_;  ///< each path's number
  std::vector<bool> walked_names_;                 ///< by number: whether the walk came upon the file
  std::unordered_set<std::string> names_anywhere_;
  std::vector<WalkedFile> walked_new_files_;  ///< beside the findings' new files
};
