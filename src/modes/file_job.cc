#include "modes/file_job.h"

#include <string>

FileJob file_job(const FileRecord& record, std::string_view full_path, ChecksumMode mode) {
  return {record.directory, std::string(record.directory ? record.name : full_path), record.kind, record.stamp,
          record.stamp_known, mode};
}
