// The SFV format of --format sfv: a Simple File Verification file of the
// files a walk selects, "NAME CRC" per file with the CRC in upper-case hex and
// the name relative to the walk's top directory, under ';' comment lines.
// What can't be listed goes to standard error and makes the file incomplete.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "parallel/ordered_checksums.h"
#include "format/output.h"
#include "modes/sorted_listing.h"
#include "walk/walk_directory.h"

/// The comment lines that open the file: verlix and its version, no date, so
/// two runs over one tree write the same file.
std::string sfv_header(std::string_view version);

/// One path argument's part of the file: in walk order, or with `s` in the
/// sorted listing's order with the names' case kept. Lines and messages go
/// through `checksums` in that order.
class SfvWriter final : public WalkConsumer, private OutcomeHandler {
 public:
  /// `sorted`: in the sorted listing's order; `top` the directory names are relative to.
  SfvWriter(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, bool sorted, std::string_view top);

  bool take_file(const FileRecord& record) override;
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;
  bool free_descriptors() override { return checksums_.free_descriptors(); }

  /// Writes what waits for its turn, and the collected files of a sorted
  /// walk; false once output has failed.
  bool finish();

  /// Whether a file was left out: unreadable, unnamable in SFV, or in a directory that can't be opened.
  bool incomplete() const { return incomplete_; }
  bool out_of_memory() const { return out_of_memory_; }

 private:
  /// Queues the file of `job`, filled in place, unless its name can't be written.
  bool write_file(FileJob& job);
  bool take_outcome(const FileJob& job, const ChecksumResult& result) override;
  /// The file's name in the SFV file: its path below the top directory.
  std::string_view name_of(const FileJob& job) const { return std::string_view(job.file.path).substr(top_.size()); }
  /// Writes `text` on standard error in its turn.
  bool tell(std::string text);

  OutputStream& out_;
  OrderedChecksums& checksums_;
  ChecksumMode mode_;
  bool sorted_;
  std::string top_;
  SortedFileCollection files_;
  std::string path_;  ///< reused for each collected file's path
  std::string line_;  ///< reused for each file's line
  bool incomplete_ = false;
  bool out_of_memory_ = false;
};
