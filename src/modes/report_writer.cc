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
  if (format_.names_below_top()) {
    std::string name = path_.substr(request_.walk.directory.size());
    return list_file(std::move(job), name, name);
  }
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(std::move(job), request_.lowercase ? ascii_lowercased(path_) : path_, std::string(record.name));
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
    std::string shown = format_.names_below_top() ? std::string(node.path_view().substr(request_.walk.directory.size()))
                                                  : ascii_lowercased(node.path_view());
    writing = list_file(SortedFileCollection::job_of(node, request_.mode), shown, shown);
  }
  // The jobs hold copies of the paths, so the collection can go once they are queued.
  writing = checksums_.finish() && writing;
  files_.clear();
  return writing;
}

bool ReportWriter::list_file(FileJob job, std::string shown, std::string message_name) {
  if (std::string refusal = format_.refusal(shown, request_.walk.style); !refusal.empty())
    return write_in_turn(FormattedLine::on_standard_error(std::move(refusal), true));
  if (job.kind == EntryKind::special) {
    if (std::optional<FormattedLine> line = format_.special_file_line(shown)) return write_in_turn(std::move(*line));
  }
  return checksums_.submit(
      std::move(job),
      [this, shown = std::move(shown), message = std::move(message_name)](const ChecksumResult& result) {
        out_.file_done(shown, result.size);
        return write(format_.file_line(result, shown, message));
      });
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
