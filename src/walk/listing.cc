#include "walk/listing.h"

#include <string>

#include "walk/ascii_case.h"
#include "walk/report_line.h"

bool ListingConsumer::directory_missing(std::string_view directory) {
  out_.write(missing_directory_message(directory));
  return !out_.failed();
}

bool ListingConsumer::nothing_matches(std::string_view pattern, std::string_view directory) {
  out_.write(no_match_message(pattern, directory));
  return !out_.failed();
}

bool ListingConsumer::print_outcome(const ChecksumResult& result, std::string_view path,
                                    std::string_view message_name) {
  if (progress_ != nullptr) progress_->file_done(path, result.size);
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED: out_.write(unreadable_file_message(message_name)); break;
    case CHECKSUM_SKIPPED: out_.write(empty_file_message(message_name)); break;
    case CHECKSUM_OK: out_.write(report_line(result.crc, result.size, path)); break;
  }
  return !out_.failed();
}

bool UnsortedReport::take_file(const FileRecord& record) {
  ChecksumResult result = checksummer_.checksum_file(record.file, checksum_mode(options_));
  std::string path(record.directory_path);
  path.append(record.name);
  if (options_ & OPT_LOWERCASE) path = ascii_lowercased(path);
  // The messages of unsorted listings name the file alone, as enumerated.
  return print_outcome(result, path, record.name);
}

ChecksumMode checksum_mode(OptionFlags options) {
  return (options & OPT_ASCII) ? ChecksumMode::text : ChecksumMode::binary;
}
