// The line or message printed for one checksummed file, shared by the
// unsorted walk and the sorted listing.
#pragma once

#include <cstdint>
#include <string>

#include "checksum/crc_table.h"

/// Prints the report line for `result` with `size` and `path`, or, when the
/// file couldn't be read or was skipped, the message naming `message_name`.
void print_checksum_outcome(const ChecksumResult& result, uint64_t size, const std::string& path,
                            const std::string& message_name);
