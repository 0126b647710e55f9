#include "modes/listing.h"

#include "modes/file_job.h"
#include "support/ascii_case.h"

bool ListingConsumer::directory_missing(std::string_view directory) {
  return print(format_.missing_directory_line(directory));
}

bool ListingConsumer::nothing_matches(std::string_view pattern, std::string_view directory) {
  return print(format_.no_match_line(pattern, directory));
}

bool ListingConsumer::print(std::string text) {
  return checksums_.submit_action([this, text = std::move(text)] {
    out_.write(text);
    return !out_.failed();
  });
}

bool ListingConsumer::list_file(FileJob& job) {
  job.handler = this;
  return checksums_.submit_job();
}

bool ListingConsumer::take_outcome(const FileJob& job, const ChecksumResult& result) {
  if (progress_ != nullptr) progress_->file_done(job.shown, result.size);
  format_.file_line(result, job.shown, messages_show_the_path_ ? std::string_view(job.shown) : job.file.name(), line_);
  out_.write(line_);
  return !out_.failed();
}

bool UnsortedReport::take_file(const FileRecord& record) {
  FileJob& job = new_job();
  fill_job(record, mode(), job);
  job.shown.assign(job.file.path);
  if (lowercase_) ascii_lowercase(job.shown);
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(job);
}
