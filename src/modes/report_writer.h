// The one consumer of a listing's walk, whatever its format: it checksums each
// file the walk hands over and writes its line through the format, in the
// order the walk gives (for a sorted listing, that of the lowercased paths).
// Every line goes through an OrderedChecksums, so it comes out in that order
// whatever the thread count.
#pragma once

#include <string>
#include <string_view>

#include "format/listing_format.h"
#include "format/output.h"
#include "modes/directory_messages.h"
#include "modes/listing.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

class ReportWriter final : public WalkConsumer, private OutcomeHandler, private OutcomePreparer {
 public:
  /// Writes the listing of `request` in `format` onto `out`, each line in its
  /// turn through `checksums`, keeping what each line needs in `files`, made for them.
  ReportWriter(const ListingRequest& request, const ListingFormat& format, OrderedChecksums& checksums,
               ListedFiles& files, OutputStream& out)
      : request_(request), format_(format), checksums_(checksums), files_(files), out_(out) {}
  /// Waits for the workers to be done with its jobs, which a run that
  /// stopped leaves unhandled: they prepare their lines in this writer's name.
  ~ReportWriter() { checksums_.finish(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  /// Queues the file's checksum and line; false once output has failed.
  bool take_file(const FileRecord& record) override;
  bool directory_missing(std::string_view directory, SystemError error) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  /// Holds every line back until `messages` are found, then writes them
  /// first: the directory messages a walk of its own finds while the files
  /// are already being read.
  void write_first(DirectoryMessages& messages) {
    first_ = &messages;
    out_.hold();
  }

  /// After the walk: writes what still waits for its turn; false once output has failed.
  bool finish();

  /// Whether the output lacks a file: an incomplete checksum file.
  bool incomplete() const { return incomplete_; }
  /// How many files were handed over but could not be read.
  size_t unread_files() const { return unread_files_; }
  /// How many files the request's old listing named.
  size_t named_in_old() const { return named_in_old_; }

 private:
  /// Checksums the file of `job`, filled in place from new_job(), and writes
  /// its line with the path shown in `file`, the job's entry in files_; false
  /// once output has failed.
  bool list_file(FileJob& job, ListedFile& file);
  bool take_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) override;
  /// Formats the line on the thread that read the file, where it is a report
  /// line alone: this thread then only writes it.
  void prepare_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) override;
  /// Gives `job` what the old listing recorded under `json_path`, the path a
  /// JSON listing shows the file by.
  void look_up_old(FileJob& job, std::string_view json_path);
  /// Writes `line` in its turn.
  bool write_in_turn(FormattedLine line);
  /// Writes `line` now; false when its report could not be written.
  bool write(const FormattedLine& line);
  /// Writes a report line now, once the messages that come first are out; false when it could not be written.
  bool write_report(std::string_view report);
  /// Once the messages to write first are found, or what is held back for
  /// them outgrows its room, or `now`: writes them, then what was held.
  void write_first_when_found(bool now);

  const ListingRequest& request_;
  const ListingFormat& format_;
  OrderedChecksums& checksums_;
  ListedFiles& files_;
  OutputStream& out_;
  DirectoryMessages* first_ = nullptr;  ///< the messages all lines wait for; null once written
  FormattedLine file_line_;             ///< reused for each file's line
  bool incomplete_ = false;
  size_t named_in_old_ = 0;
  size_t next_in_old_ = 0;  ///< the old listing's file after the one found last
  size_t unread_files_ = 0;
};
