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

bool ListingConsumer::list_file(FileJob job, std::string shown_path, std::string message_name) {
  return checksums_.submit(
      std::move(job),
      [this, shown = std::move(shown_path), message = std::move(message_name)](const ChecksumResult& result) {
        out_.file_done(shown, result.size);
        out_.write(format_.file_line(result, shown, message));
        return !out_.failed();
      });
}

bool UnsortedReport::take_file(const FileRecord& record) {
  std::string path(record.directory_path);
  path.append(record.name);
  FileJob job = file_job(record, path, mode());
  if (lowercase_) path = ascii_lowercased(path);
  // The messages of unsorted listings name the file alone, as enumerated.
  return list_file(std::move(job), std::move(path), std::string(record.name));
}
