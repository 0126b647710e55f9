// The SFV format of --format sfv: a Simple File Verification file of the
// files a walk selects, "NAME CRC" per file with the CRC in upper-case hex and
// the name relative to the walk's top directory, under ';' comment lines.
// What can't be listed goes to standard error and makes the file incomplete,
// a name that SFV readers would not read back as written included.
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
class SfvWriter final : public WalkConsumer {
 public:
  /// `sorted`: in the sorted listing's order; `top` the directory names are
  /// relative to; `style`: how the names' separators are written.
  SfvWriter(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, bool sorted, std::string_view top,
            PathStyle style);

  bool take_file(const FileRecord& record) override;
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  /// Writes what waits for its turn, and the collected files of a sorted
  /// walk; false once output has failed.
  bool finish();

  /// Whether a file was left out: unreadable, unnamable in SFV, or in a directory that can't be opened.
  bool incomplete() const { return incomplete_; }
  bool out_of_memory() const { return out_of_memory_; }

 private:
  bool write_file(FileJob job, std::string_view name);
  /// Writes `text` on standard error in its turn.
  bool tell(std::string text);

  OutputStream& out_;
  OrderedChecksums& checksums_;
  ChecksumMode mode_;
  bool sorted_;
  std::string top_;
  PathStyle style_;
  SortedFileCollection files_;
  std::string path_;
  bool incomplete_ = false;
  bool out_of_memory_ = false;
};
