// Times as RFC 3339 text: a table of instants across leap days, centuries,
// before 1970 and at the ends of 64-bit nanoseconds, written and read back,
// and texts that must not read as a time.
#include "format/utc_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t SECOND = 1000000000;

TEST(UtcTime, WritesAndReadsBackEveryInstant) {
  // Times before 1970 must round down to the second, not towards zero: -1 is second -1 with a
  // fraction of 999999999, and INT64_MIN is second -9223372037 with 145224192. The year 2000 has a
  // leap day because 400 divides it.
  const struct {
    int64_t nanoseconds;
    std::string text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000000000Z"},
      {1, "1970-01-01T00:00:00.000000001Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {1798104601 * SECOND + 123456789, "2026-12-24T09:30:01.123456789Z"},
      {1709251199 * SECOND, "2024-02-29T23:59:59.000000000Z"},
      {951868800 * SECOND, "2000-03-01T00:00:00.000000000Z"},
      {951868800 * SECOND - 1, "2000-02-29T23:59:59.999999999Z"},
      {-2208988800 * SECOND, "1900-01-01T00:00:00.000000000Z"},
      {INT64_MAX, "2262-04-11T23:47:16.854775807Z"},
      {INT64_MIN, "1677-09-21T00:12:43.145224192Z"},
  };
  for (const auto& c : cases) {
    // The text already there must survive, as the time is appended.
    std::string text = "kept ";
    append_utc_time(text, c.nanoseconds);
    EXPECT_EQ(text, "kept " + c.text);
    int64_t read = 0;
    EXPECT_TRUE(read_utc_time(c.text, read)) << c.text;
    EXPECT_EQ(read, c.nanoseconds) << c.text;
  }
}

TEST(UtcTime, ReadsShorterFractionsAndRefusesWhatIsNoTime) {
  int64_t read = 0;
  EXPECT_TRUE(read_utc_time("2026-12-24T09:30:01Z", read));
  EXPECT_EQ(read, 1798104601 * SECOND);
  EXPECT_TRUE(read_utc_time("1969-12-31T23:59:59.5Z", read));
  // The fraction counts forward from its second even before 1970: second -1 plus 500000000
  // nanoseconds is -500000000.
  EXPECT_EQ(read, -SECOND / 2);
  // Besides wrong shapes and days that do not exist, the list holds well-formed times that do not
  // fit 64 bits. The one ending in 808 lies one nanosecond above INT64_MAX and the one ending in
  // 191 one below INT64_MIN, so they must be refused, not wrapped round. A leap second, :60, is
  // refused too.
  for (const char* text : {"",
                           "2026-12-24",
                           "2026-12-24T09:30:01",
                           "2026-12-24T09:30:01.123456789",
                           "2026-12-24T09:30:01.Z",
                           "2026-12-24T09:30:01.1234567890Z",
                           "2026-12-24T09:30:01+00:00",
                           "2026-12-24 09:30:01Z",
                           "2026-13-01T00:00:00Z",
                           "2026-00-01T00:00:00Z",
                           "2023-02-29T00:00:00Z",
                           "2026-04-31T00:00:00Z",
                           "2026-12-24T24:00:00Z",
                           "2026-12-24T09:60:00Z",
                           "2026-12-24T09:30:60Z",
                           "2262-04-11T23:47:16.854775808Z",
                           "1677-09-21T00:12:43.145224191Z",
                           "9999-12-31T23:59:59Z",
                           "2026-12-24T09:30:01Zx",
                           "+026-12-24T09:30:01Z"})
    EXPECT_FALSE(read_utc_time(text, read)) << text;
}

}  // namespace
