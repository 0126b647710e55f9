/*
 * Turns a read failure into words by a switch; the system's error text is added for a failed open
 * or read, after what failed in the longer wording.
 */
#include "format/read_failure.h"

std::string read_failure_text(const ChecksumResult& result, FailureWording wording) {
  const bool reason = wording == FailureWording::reason;
  switch (result.failure) {
    case ReadFailure::none: break;
    case ReadFailure::unreadable_entry: return reason ? "could not be looked at" : "the entry could not be looked at";
    case ReadFailure::not_regular: return "not a regular file";
    case ReadFailure::open_failed: return (reason ? "" : "could not be opened: ") + describe_error(result.error);
    case ReadFailure::read_failed: return (reason ? "" : "read failed: ") + describe_error(result.error);
    case ReadFailure::kept_changing: return reason ? "changed while being read" : "kept changing while read";
  }
  // Reached for `none` too, so the text is never empty.
  return "could not be read";
}
