#include "modes/report_writer.h"

#include <utility>
#include <vector>

#include "modes/file_job.h"
#include "support/ascii_case.h"
#include "support/out_of_memory.h"

namespace {

// How much report is held back at most for the messages that come first; past
// it, the listing waits for them.
constexpr size_t HELD_ROOM = 32 * 1024 * 1024;

// The name a job's messages show: its path too, or its own name alone (see list_file).
std::string_view message_name(const FileJob& job) {
  return job.item == 1 ? std::string_view(job.shown) : job.file.name();
}

class LinePreparer final : public OutcomePreparer {
 public:
  explicit LinePreparer(const ListingFormat& format) : format_(format) {}

  void prepare_outcome(FileJob& job, const ChecksumResult& result) const override {
    // The line is made in the job's own string, which keeps its room from file to file.
    FormattedLine line{std::move(job.prepared), {}, false};
    format_.file_line(result, job.shown, message_name(job), line);
    job.is_prepared = line.message.empty() && !line.leaves_out;
    job.prepared = std::move(line.report);
  }

 private:
  const ListingFormat& format_;
};

}  // namespace

const OutcomePreparer& line_preparer(OutputFormat format) {
  // The formats live as long as the process, and so do these.
  static const LinePreparer plain(listing_format(OutputFormat::plain)), sfv(listing_format(OutputFormat::sfv)),
      jsonl(listing_format(OutputFormat::jsonl)), bsd(listing_format(OutputFormat::bsd));
  switch (format) {
    case OutputFormat::sfv: return sfv;
    case OutputFormat::jsonl: return jsonl;
    case OutputFormat::bsd: return bsd;
    case OutputFormat::plain: break;
  }
  return plain;
}

bool ReportWriter::take_file(const FileRecord& record) {
  FileJob& job = checksums_.new_job();
  fill_job(record, request_.mode, job);
  // The old listing holds a file by the path a JSON listing with these letters shows.
  // Sorted, a file is shown by its key, the lowercased path, messages too.
  job.shown.assign(job.file.path);
  if (request_.lowercase || request_.sorted) ascii_lowercase(job.shown);
  look_up_old(job, job.shown);
  if (format_.names_below_top()) {
    // A file named from outside the top (--files-from) keeps its full path.
    if (job.file.path.starts_with(request_.walk.directory))
      job.shown.assign(std::string_view(job.file.path).substr(request_.walk.directory.size()));
    return list_file(job, true);
  }
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(job, request_.sorted);
}

bool ReportWriter::directory_missing(std::string_view directory, SystemError error) {
  return write_in_turn(format_.missing_directory_line(directory, error));
}

bool ReportWriter::nothing_matches(std::string_view pattern, std::string_view directory) {
  return write_in_turn(format_.no_match_line(pattern, directory));
}

bool ReportWriter::finish() {
  bool writing = checksums_.finish();
  if (first_ != nullptr) write_first_when_found(true);
  return writing && !out_.failed();
}

void ReportWriter::look_up_old(FileJob& job, std::string_view json_path) {
  if (request_.old == nullptr) return;
  job.file.recorded = request_.old->find(json_path, next_in_old_);
  if (job.file.recorded != nullptr) ++named_in_old_;
}

bool ReportWriter::list_file(FileJob& job, bool message_shows_path) {
  // A job not submitted is handed out again by the next new_job().
  if (std::string refusal = format_.refusal(job.shown, request_.walk.style); !refusal.empty())
    return write_in_turn(FormattedLine::on_standard_error(std::move(refusal), true));
  if (job.file.kind == EntryKind::special) {
    if (std::optional<FormattedLine> line = format_.special_file_line(job.shown))
      return write_in_turn(std::move(*line));
  }
  job.handler = this;
  job.preparer = &line_preparer_;
  job.item = message_shows_path ? 1 : 0;
  return checksums_.submit_job();
}

bool ReportWriter::take_outcome(const FileJob& job, const ChecksumResult& result) {
  if (result.outcome == CHECKSUM_OPEN_FAILED) ++unread_files_;
  out_.file_done(job.shown, result.size);
  if (job.is_prepared) return write_report(job.prepared);
  format_.file_line(result, job.shown, message_name(job), file_line_);
  return write(file_line_);
}

bool ReportWriter::write_in_turn(FormattedLine line) {
  return checksums_.submit_action([this, line = std::move(line)] { return write(line); });
}

bool ReportWriter::write(const FormattedLine& line) {
  if (first_ != nullptr) write_first_when_found(false);
  incomplete_ = incomplete_ || line.leaves_out;
  if (!line.message.empty()) out_.write_error(line.message);
  return write_report(line.report);
}

bool ReportWriter::write_report(std::string_view report) {
  if (first_ != nullptr) write_first_when_found(false);
  if (report.empty()) return true;
  out_.write(report);
  return !out_.failed();
}

void ReportWriter::write_first_when_found(bool now) {
  if (!now && !first_->found() && out_.held_size() < HELD_ROOM) return;
  // Waits for the messages' walk, which may run out of memory and end the run meanwhile.
  const std::vector<FormattedLine>& messages = std::exchange(first_, nullptr)->lines();
  // While the held lines are out of the stream, no other thread ends the run.
  const OutputLock lock;
  const HeldOutput held = out_.take_held();
  for (const FormattedLine& message : messages) write(message);
  out_.write_held(held);
}
