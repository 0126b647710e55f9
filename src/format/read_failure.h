// Why a file could not be checksummed, in words: one table for every output
// that reports it, in the two wordings they use.
#pragma once

#include <string>

#include "checksum/checksum_result.h"

enum class FailureWording {
  /// The reason alone, as --compare and --check print it beside the path:
  /// the system's text for an error ("Permission denied"), or what was found
  /// ("not a regular file", "changed while being read").
  reason,
  /// What failed and why, as JSON lines say it: "could not be opened:
  /// Permission denied", "read failed: ...", "kept changing while read".
  what_failed,
};

std::string read_failure_text(const ChecksumResult& result, FailureWording wording);
