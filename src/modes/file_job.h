// Where the walk meets the workers: a file the walk selected becomes the job
// that checksums it, filled in the pool's slot, owning all it needs once the
// walk has moved on.
#pragma once

#include "checksum/checksum_file.h"
#include "parallel/ordered_checksums.h"
#include "walk/walk_directory.h"

/// Fills the file of `job` with `record`'s, to be read in `mode`: its full
/// path, and its directory where the walk keeps that open.
void fill_job(const FileRecord& record, ChecksumMode mode, FileJob& job);
