#include "checksum/crc32.h"

#include "checksum/crc_table.h"

uint32_t crc32_update(uint32_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) crc = g_crc_table.update(crc, bytes[i]);
  return crc;
}
