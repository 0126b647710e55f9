// How many threads checksum the files of one place, for every mode alike.
#pragma once

#include <string>

/// `asked` (from --threads) when not 0; otherwise as many as the process may
/// run on, up to a cap, and one when `path` lies on a rotational disk.
unsigned thread_count(unsigned asked, const std::string& path);
