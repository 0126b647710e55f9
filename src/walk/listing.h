// The consumers that print a listing: the unsorted report, which checksums and
// prints each file as the walk finds it, and the base both listings share for
// the directory messages and the line of one checksummed file. With an
// OrderedChecksums the files are checksummed on its workers and every line
// goes through it, in walk order; without one, on the calling thread.
#pragma once

#include <string>
#include <string_view>

#include "checksum/checksum_file.h"
#include "cli/options.h"
#include "walk/line_format.h"
#include "walk/ordered_checksums.h"
#include "walk/output.h"
#include "walk/progress_line.h"
#include "walk/walk_directory.h"

class ListingConsumer : public WalkConsumer {
 public:
  bool directory_missing(std::string_view directory) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  /// Prints what is still waiting for its turn; false once output has failed.
  bool finish();
  /// Counts each file listed on `progress` (null: none).
  void show_progress(ProgressLine* progress);

 protected:
  /// `parallel`: null to checksum on the calling thread with `checksummer`.
  /// Every line is written in `format`.
  ListingConsumer(OutputStream& out, Checksummer& checksummer, OrderedChecksums* parallel, OptionFlags options,
                  const LineFormat& format)
      : out_(out), checksummer_(checksummer), parallel_(parallel), mode_(checksum_mode(options)), format_(format) {}
  ~ListingConsumer() = default;

  /// Checksums `file` and prints its line with `shown_path`, or the message
  /// naming `message_name`; `directory` keeps the file's directory open until
  /// it is read. False once output has failed.
  bool list_file(const FileToRead& file, const std::shared_ptr<Directory>& directory, std::string shown_path,
                 std::string message_name);

  static ChecksumMode checksum_mode(OptionFlags options) {
    return (options & OPT_ASCII) ? ChecksumMode::text : ChecksumMode::binary;
  }

 private:
  bool print(std::string text);

  OutputStream& out_;
  Checksummer& checksummer_;
  OrderedChecksums* parallel_;
  ChecksumMode mode_;
  const LineFormat& format_;
  ProgressLine* progress_ = nullptr;
};

/// Checksums each file as the walk hands it over and prints its line.
class UnsortedReport final : public ListingConsumer {
 public:
  UnsortedReport(OutputStream& out, Checksummer& checksummer, OrderedChecksums* parallel, OptionFlags options,
                 const LineFormat& format)
      : ListingConsumer(out, checksummer, parallel, options, format), options_(options) {}

  bool take_file(const FileRecord& record) override;

 private:
  OptionFlags options_;
};
