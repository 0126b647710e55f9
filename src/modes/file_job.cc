/*
 * Copies a walk record into a job slot, overwriting the path it held.
 */
#include "modes/file_job.h"

void fill_job(const FileRecord& record, ChecksumMode mode, FileJob& job) {
  FileToRead& file = job.file;
  file.directory = record.directory;
  file.path.assign(record.directory_path).append(record.name);
  // With "src/" and "a.cc" this is 4: no separator is added above.
  file.name_start = record.directory_path.size();
  file.kind = record.kind;
  file.stamp = record.stamp;
  file.stamp_known = record.stamp_known;
  job.mode = mode;
}
