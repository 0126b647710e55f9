// Times as RFC 3339 text in UTC with nanoseconds, "2026-12-24T09:30:01.123456789Z":
// JSON numbers can't hold nanoseconds since 1970 exactly, text can.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Appends `nanoseconds` since 1970-01-01 00:00 UTC to `text`, with all nine digits of the fraction.
void append_utc_time(std::string& text, int64_t nanoseconds);

/// Reads "YYYY-MM-DDTHH:MM:SS", an optional fraction of one to nine digits
/// and "Z" back into nanoseconds since 1970; false for anything else, a
/// date that does not exist, or a time 64-bit nanoseconds can't hold.
bool read_utc_time(std::string_view text, int64_t& nanoseconds);
