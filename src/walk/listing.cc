/*
 * Each line takes one of two ways: through the ordered queue when there is one, or straight to the
 * output stream. Directory messages and file lines share that choice, so they keep their order
 * among each other.
 */
#include "walk/listing.h"

#include "walk/ascii_case.h"

bool ListingConsumer::directory_missing(std::string_view directory) {
  return print(format_.missing_directory_line(directory));
}

bool ListingConsumer::nothing_matches(std::string_view pattern, std::string_view directory) {
  return print(format_.no_match_line(pattern, directory));
}

void ListingConsumer::show_progress(ProgressLine* progress) {
  progress_ = progress;
  if (parallel_ != nullptr) parallel_->show_progress(progress);
}

// Without a queue every line is already written, so only the stream's state is left to ask.
bool ListingConsumer::finish() { return parallel_ == nullptr ? !out_.failed() : parallel_->finish(); }

bool ListingConsumer::print(std::string text) {
  if (parallel_ != nullptr) return parallel_->submit_text(std::move(text));
  out_.write(text);
  return !out_.failed();
}

bool ListingConsumer::list_file(const FileToRead& file, const std::shared_ptr<Directory>& directory,
                                std::string shown_path, std::string message_name) {
  // The job may run after this call returns, so it takes its own copy of the name and a share of
  // the directory. The format is passed by address and has to outlive the job.
  if (parallel_ != nullptr)
    return parallel_->submit({directory, std::string(file.name), file.kind, file.stamp, file.stamp_known, mode_,
                              std::move(shown_path), std::move(message_name), &format_});
  const ChecksumResult result = checksummer_.checksum_file(file, mode_);
  if (progress_ != nullptr) progress_->file_done(shown_path, result.size);
  return print(format_.file_line(result, shown_path, message_name));
}

bool UnsortedReport::take_file(const FileRecord& record) {
  std::string path(record.directory_path);
  path.append(record.name);
  // Only the shown path is lowercased; the file is still opened through `record.file`, under its
  // real name.
  if (options_ & OPT_LOWERCASE) path = ascii_lowercased(path);
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(record.file, record.directory, std::move(path), std::string(record.name));
}
