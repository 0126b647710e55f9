// Where the walk meets the workers: a file the walk selected becomes the job
// that checksums it, owning all it needs once the walk has moved on.
#pragma once

#include <string_view>

#include "checksum/checksum_file.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

/// The job for `record`, read in `mode`; `full_path` is the directory's path
/// and the name, for a file whose directory is not kept open.
FileJob file_job(const FileRecord& record, std::string_view full_path, ChecksumMode mode);
