// The consumers that print a listing: the unsorted report, which checksums and
// prints each file as the walk finds it, and the base both listings share for
// the directory messages and the line of one checksummed file. Every line goes
// through an OrderedChecksums, so it comes out in walk order whatever the
// thread count.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "format/line_format.h"
#include "parallel/ordered_checksums.h"
#include "format/output.h"
#include "walk/walk_directory.h"

class ListingConsumer : public WalkConsumer {
 public:
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  /// Prints what is still waiting for its turn; false once output has failed.
  bool finish() { return checksums_.finish(); }

 protected:
  /// Every line is written in `format`.
  ListingConsumer(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, const LineFormat& format)
      : out_(out), checksums_(checksums), mode_(mode), format_(format) {}
  ~ListingConsumer() = default;

  /// Checksums the file of `job` and prints its line
  /// with `shown_path`, or the message naming `message_name`. False once
  /// output has failed.
  bool list_file(FileJob job, std::string shown_path, std::string message_name);

  ChecksumMode mode() const { return mode_; }

 private:
  bool print(std::string text);

  OutputStream& out_;
  OrderedChecksums& checksums_;
  ChecksumMode mode_;
  const LineFormat& format_;
};

/// Checksums each file as the walk hands it over and prints its line.
class UnsortedReport final : public ListingConsumer {
 public:
  /// `lowercase`: paths are printed lowercased.
  UnsortedReport(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, bool lowercase,
                 const LineFormat& format)
      : ListingConsumer(out, checksums, mode, format), lowercase_(lowercase) {}

  bool take_file(const FileRecord& record) override;

 private:
  bool lowercase_;
};
