/*
 * Fills each entry with its index's remainder after eight reflected one-bit steps.
 */
#include "checksum/crc_table.h"

void CrcTable::build_crc_table() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    entries_[i] = c;
  }
}
