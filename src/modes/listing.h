// The consumers that print a listing: the unsorted report, which checksums and
// prints each file as the walk finds it, and the base both listings share for
// the directory messages and the line of one checksummed file. Every line goes
// through an OrderedChecksums, so it comes out in walk order whatever the
// thread count.
#pragma once

#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "format/line_format.h"
#include "parallel/ordered_checksums.h"
#include "format/output.h"
#include "format/progress_line.h"
#include "walk/walk_directory.h"

class ListingConsumer : public WalkConsumer, public OutcomeHandler {
 public:
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;
  bool free_descriptors() override { return checksums_.free_descriptors(); }

  /// Prints what is still waiting for its turn; false once output has failed.
  bool finish() { return checksums_.finish(); }
  /// Counts each file listed on `progress` (null: none).
  void show_progress(ProgressLine* progress) { progress_ = progress; }

 protected:
  /// Every line is written in `format`; `messages_show_the_path`: a file's
  /// messages name it as its line would, else by its own name alone.
  ListingConsumer(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, const LineFormat& format,
                  bool messages_show_the_path)
      : out_(out), checksums_(checksums), mode_(mode), format_(format),
        messages_show_the_path_(messages_show_the_path) {}
  ~ListingConsumer() = default;

  /// The job to fill for the next file; list_file() queues it.
  FileJob& new_job() { return checksums_.new_job(); }
  /// Checksums the file of the job new_job() gave and prints its line with
  /// the job's `shown` path, or the message naming the file. False once
  /// output has failed.
  bool list_file(FileJob& job);

  ChecksumMode mode() const { return mode_; }

 private:
  bool print(std::string text);
  bool take_outcome(const FileJob& job, const ChecksumResult& result) override;

  OutputStream& out_;
  OrderedChecksums& checksums_;
  ChecksumMode mode_;
  const LineFormat& format_;
  bool messages_show_the_path_;
  ProgressLine* progress_ = nullptr;
  std::string line_;  ///< reused for each file's line
};

/// Checksums each file as the walk hands it over and prints its line.
class UnsortedReport final : public ListingConsumer {
 public:
  /// `lowercase`: paths are printed lowercased.
  UnsortedReport(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, bool lowercase,
                 const LineFormat& format)
      : ListingConsumer(out, checksums, mode, format, false), lowercase_(lowercase) {}

  bool take_file(const FileRecord& record) override;

 private:
  bool lowercase_;
};
