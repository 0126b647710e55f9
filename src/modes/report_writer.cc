#include "modes/report_writer.h"

#include "modes/file_job.h"
#include "support/ascii_case.h"

bool ReportWriter::take_file(const FileRecord& record) {
  path_.assign(record.directory_path);
  path_.append(record.name);
  if (request_.sorted) {
    out_of_memory_ = !files_.add(path_, record);
    return !out_of_memory_;
  }
  FileJob job = file_job(record, path_, request_.mode);
  std::string shown = request_.lowercase ? ascii_lowercased(path_) : path_;
  look_up_old(job, shown);
  if (format_.names_below_top()) {
    std::string name = path_.substr(request_.walk.directory.size());
    return list_file(std::move(job), name, name);
  }
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(std::move(job), std::move(shown), std::string(record.name));
}

bool ReportWriter::directory_missing(std::string_view directory, SystemError error) {
  return write_in_turn(format_.missing_directory_line(directory, error));
}

bool ReportWriter::nothing_matches(std::string_view pattern, std::string_view directory) {
  return write_in_turn(format_.no_match_line(pattern, directory));
}

bool ReportWriter::finish() {
  files_.order();
  bool writing = !out_.failed();
  for (size_t position = 0; writing && position < files_.count(); ++position) {
    const FileNode& node = files_.node(position);
    // Sorted, a file is shown by its key, the lowercased path, messages too.
    std::string key = ascii_lowercased(node.path_view());
    FileJob job = SortedFileCollection::job_of(node, request_.mode);
    look_up_old(job, key);
    std::string shown = format_.names_below_top() ? std::string(node.path_view().substr(request_.walk.directory.size()))
                                                  : std::move(key);
    writing = list_file(std::move(job), shown, shown);
  }
  // The jobs hold copies of the paths, so the collection can go once they are queued.
  writing = checksums_.finish() && writing;
  files_.clear();
  return writing;
}

void ReportWriter::look_up_old(FileJob& job, std::string_view json_path) {
  if (request_.old == nullptr) return;
  job.recorded = request_.old->find(json_path);
  if (job.recorded != nullptr) ++named_in_old_;
}

bool ReportWriter::list_file(FileJob job, std::string shown, std::string message_name) {
  if (std::string refusal = format_.refusal(shown, request_.walk.style); !refusal.empty())
    return write_in_turn(FormattedLine::on_standard_error(std::move(refusal), true));
  if (job.kind == EntryKind::special) {
    if (std::optional<FormattedLine> line = format_.special_file_line(shown)) return write_in_turn(std::move(*line));
  }
  // A file whose listed stamp settles its reuse needs no worker: its line
  // waits for its turn alone. One that differs is read with no second look.
  if (job.recorded != nullptr && job.stamp_known == StampKnown::everything) {
    ChecksumResult reused;
    if (take_recorded({job.directory.get(), job.name, job.kind, job.stamp, job.stamp_known, job.recorded}, reused)) {
      return checksums_.submit_action(
          [this, reused, shown = std::move(shown), message = std::move(message_name)] {
            return write_file_line(reused, shown, message);
          });
    }
    job.recorded = nullptr;
  }
  return checksums_.submit(
      std::move(job),
      [this, shown = std::move(shown), message = std::move(message_name)](const ChecksumResult& result) {
        return write_file_line(result, shown, message);
      });
}

bool ReportWriter::write_file_line(const ChecksumResult& result, const std::string& shown, const std::string& message) {
  out_.file_done(shown, result.size);
  return write(format_.file_line(result, shown, message));
}

bool ReportWriter::write_in_turn(FormattedLine line) {
  return checksums_.submit_action([this, line = std::move(line)] { return write(line); });
}

bool ReportWriter::write(const FormattedLine& line) {
  incomplete_ = incomplete_ || line.leaves_out;
  if (!line.message.empty()) out_.write_error(line.message);
  if (line.report.empty()) return true;
  out_.write(line.report);
  return !out_.failed();
}
