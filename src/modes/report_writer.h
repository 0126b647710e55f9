// The one consumer of a listing's walk, whatever its format: it checksums each
// file the walk hands over and writes its line through the format, in walk
// order, or, for a sorted listing, collects the files and writes them after
// the walk in the order of their lowercased paths. Every line goes through an
// OrderedChecksums, so it comes out in walk order whatever the thread count.
#pragma once

#include <string>
#include <string_view>

#include "format/listing_format.h"
#include "format/output.h"
#include "modes/listing.h"
#include "modes/sorted_files.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

class ReportWriter final : public WalkConsumer, private OutcomeHandler {
 public:
  /// Writes the listing of `request` in `format` onto `out`, each line in its turn through `checksums`.
  ReportWriter(const ListingRequest& request, const ListingFormat& format, OrderedChecksums& checksums,
               OutputStream& out)
      : request_(request), format_(format), checksums_(checksums), out_(out) {}

  /// Queues the file's checksum and line; for a sorted listing, collects the
  /// file instead. False once output has failed or memory for it ran out.
  bool take_file(const FileRecord& record) override;
  bool directory_missing(std::string_view directory, SystemError error) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;
  bool free_descriptors() override { return checksums_.free_descriptors(); }

  /// After the walk: queues the collected files of a sorted listing in key
  /// order, writes what still waits for its turn and empties the collection;
  /// false once output has failed.
  bool finish();

  /// Whether the output lacks a file: an incomplete checksum file.
  bool incomplete() const { return incomplete_; }
  /// Whether a file was left out of a sorted listing for want of memory (the walk was stopped then).
  bool out_of_memory() const { return out_of_memory_; }
  /// How many files the request's old listing named.
  size_t named_in_old() const { return named_in_old_; }

 private:
  /// Checksums the file of `job`, filled in place from new_job(), and writes
  /// its line with the job's `shown` path, or the message naming the file as
  /// `message_shows_path` says: by that path too, or by its own name alone.
  /// False once output has failed.
  bool list_file(FileJob& job, bool message_shows_path);
  bool take_outcome(const FileJob& job, const ChecksumResult& result) override;
  /// Gives `job` what the old listing recorded under `json_path`, the path a
  /// JSON listing shows the file by.
  void look_up_old(FileJob& job, std::string_view json_path);
  /// Writes `line` in its turn.
  bool write_in_turn(FormattedLine line);
  /// Writes `line` now; false when its report could not be written.
  bool write(const FormattedLine& line);

  const ListingRequest& request_;
  const ListingFormat& format_;
  OrderedChecksums& checksums_;
  OutputStream& out_;
  SortedFileCollection files_;  ///< a sorted listing's files, until the walk has ended
  std::string path_;            ///< reused for each file's path
  FormattedLine file_line_;     ///< reused for each file's line
  bool incomplete_ = false;
  bool out_of_memory_ = false;
  size_t named_in_old_ = 0;
};
