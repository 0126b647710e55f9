// An in-memory byte source for TextModeReader that counts the read requests and
// can fail a chosen one, or every step back.
#pragma once

#include <cstring>
#include <string>

#include "checksum/text_mode_reader.h"

struct FakeByteSource {
  std::string data;
  size_t position = 0;
  int requests = 0;      ///< read requests made so far
  int fail_request = 0;  ///< the request (counted from 1) that fails; 0 for none
  bool fail_step_back = false;

  ByteSource source() { return {this, read, step_back}; }

  static int64_t read(void* context, uint8_t* buffer, size_t size) {
    auto* self = static_cast<FakeByteSource*>(context);
    if (++self->requests == self->fail_request) return -1;
    size_t count = std::min(size, self->data.size() - self->position);
    memcpy(buffer, self->data.data() + self->position, count);
    self->position += count;
    return static_cast<int64_t>(count);
  }

  static bool step_back(void* context) {
    auto* self = static_cast<FakeByteSource*>(context);
    if (self->fail_step_back || self->position == 0) return false;
    --self->position;
    return true;
  }
};
