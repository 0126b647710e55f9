// Why a file could not be checksummed, in words, for the modes that report it.
#pragma once

#include <string>

#include "checksum/checksum_result.h"

/// The reason of a failed checksum: the system's text for an error, or what
/// was found ("not a regular file", "changed while being read").
std::string read_failure_reason(const ChecksumResult& result);
