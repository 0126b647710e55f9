// The consumers that print a listing: the unsorted report, which checksums and
// prints each file as the walk finds it, and the base both listings share for
// the directory messages and the line of one checksummed file.
#pragma once

#include <string_view>

#include "checksum/checksum_file.h"
#include "cli/options.h"
#include "walk/output.h"
#include "walk/progress_line.h"
#include "walk/walk_directory.h"

class ListingConsumer : public WalkConsumer {
 public:
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  /// Counts each file listed on `progress` (null: none).
  void show_progress(ProgressLine* progress) { progress_ = progress; }

 protected:
  explicit ListingConsumer(OutputStream& out) : out_(out) {}
  ~ListingConsumer() = default;

  /// Prints the report line for `result` with `path`, or the message naming
  /// `message_name` for a file that was skipped or could not be read. False
  /// once output has failed.
  bool print_outcome(const ChecksumResult& result, std::string_view path, std::string_view message_name);

  OutputStream& out_;
  ProgressLine* progress_ = nullptr;
};

/// Checksums each file as the walk hands it over and prints its line.
class UnsortedReport final : public ListingConsumer {
 public:
  UnsortedReport(OutputStream& out, Checksummer& checksummer, OptionFlags options)
      : ListingConsumer(out), checksummer_(checksummer), options_(options) {}

  bool take_file(const FileRecord& record) override;

 private:
  Checksummer& checksummer_;
  OptionFlags options_;
};

/// The checksum mode that option letters select.
ChecksumMode checksum_mode(OptionFlags options);
