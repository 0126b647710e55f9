// Formats the report line and the two per-file messages.
#include "walk/report_line.h"

#include <cinttypes>

#include "platform/output.h"

void print_checksum_outcome(const ChecksumResult& result, uint64_t size, const std::string& path,
                            const std::string& message_name) {
  // There is no default case: an outcome other than these three prints nothing.
  switch (result.outcome) {
    case CHECKSUM_OPEN_FAILED:
      print_format("Error encountered reading the file %s\n", message_name.c_str());
      break;
    case CHECKSUM_SKIPPED:
      print_format("Skipping file %s - size is zero bytes in length\n", message_name.c_str());
      break;
    case CHECKSUM_OK:
      // The checksum is zero-padded to eight hex digits and the size right-aligned in twelve
      // columns: 0x1a2b prints as 00001a2b.
      print_format("%08" PRIx32 " %12" PRIu64 "   %s\n", result.crc, size, path.c_str());
      break;
  }
}
