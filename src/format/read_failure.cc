#include "format/read_failure.h"

std::string read_failure_reason(const ChecksumResult& result) {
  switch (result.failure) {
    case ReadFailure::none: break;
    case ReadFailure::unreadable_entry: return "could not be looked at";
    case ReadFailure::not_regular: return "not a regular file";
    case ReadFailure::open_failed:
    case ReadFailure::read_failed: return describe_error(result.error);
    case ReadFailure::kept_changing: return "changed while being read";
  }
  return "could not be read";
}
