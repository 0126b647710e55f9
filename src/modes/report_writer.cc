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

// The name a file's messages show: its path too, or its own name alone (see take_file).
std::string_view message_name(const ListedFile& file, const FileJob& job) {
  return file.message_shows_path ? std::string_view(file.shown) : job.file.name();
}

}  // namespace

bool ReportWriter::take_file(const FileRecord& record) {
  auto [job, number] = checksums_.new_job();
  fill_job(record, request_.mode, job);
  ListedFile& file = files_[number];
  // The old listing holds a file by the path a JSON listing with these letters shows.
  // Sorted, a file is shown by its key, the lowercased path, messages too.
  file.shown.assign(job.file.path);
  if (request_.lowercase || request_.sorted) ascii_lowercase(file.shown);
  look_up_old(job, file.shown);
  // The messages of unsorted listings name the file alone, as enumerated.
  file.message_shows_path = request_.sorted;
  if (format_.names_below_top()) {
    // A file named from outside the top (--files-from) keeps its full path.
    if (job.file.path.starts_with(request_.walk.directory))
      file.shown.assign(std::string_view(job.file.path).substr(request_.walk.directory.size()));
    file.message_shows_path = true;
  }
  return list_file(job, file);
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

bool ReportWriter::list_file(FileJob& job, ListedFile& file) {
  // A job not submitted is handed out again by the next new_job(), with its number.
  if (std::string refusal = format_.refusal(file.shown, request_.walk.style); !refusal.empty())
    return write_in_turn(FormattedLine::on_standard_error(std::move(refusal), true));
  if (job.file.kind == EntryKind::special) {
    if (std::optional<FormattedLine> line = format_.special_file_line(file.shown))
      return write_in_turn(std::move(*line));
  }
  job.handler = this;
  job.preparer = this;
  // Set before: with one thread, the outcome is taken within submit_job(), unprepared.
  file.is_prepared = false;
  return checksums_.submit_job();
}

bool ReportWriter::take_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) {
  const ListedFile& file = files_[number];
  if (result.outcome == CHECKSUM_OPEN_FAILED) ++unread_files_;
  out_.file_done(file.shown, result.size);
  if (file.is_prepared) return write_report(file.prepared);
  format_.file_line(result, file.shown, message_name(file, job), file_line_);
  return write(file_line_);
}

void ReportWriter::prepare_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) {
  // The line is made in the file's own string, which keeps its room from file to file.
  ListedFile& file = files_[number];
  FormattedLine line{std::move(file.prepared), {}, false};
  format_.file_line(result, file.shown, message_name(file, job), line);
  file.is_prepared = line.message.empty() && !line.leaves_out;
  file.prepared = std::move(line.report);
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
