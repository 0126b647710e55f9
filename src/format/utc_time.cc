// The calendar arithmetic counts days in eras of 400 years, which repeat
// exactly, so it needs no table and holds for years before 1970 as well.
#include "format/utc_time.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;
constexpr int64_t SECONDS_PER_DAY = 86400;
// Days from 0000-03-01 to 1970-01-01, in the proleptic Gregorian calendar.
constexpr int64_t DAYS_BEFORE_1970 = 719468;
constexpr int64_t DAYS_PER_ERA = 146097;

int64_t floor_divide(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

struct Date {
  int64_t year;
  unsigned month;  ///< 1 to 12
  unsigned day;    ///< 1 to 31
};

// The year begins in March, so the leap day comes last.
Date date_of(int64_t days) {
  days += DAYS_BEFORE_1970;
  const int64_t era = floor_divide(days, DAYS_PER_ERA);
  const int64_t day_of_era = days - era * DAYS_PER_ERA;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t days_of(const Date& date) {
  const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
  const int64_t era = floor_divide(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  const int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * DAYS_PER_ERA + day_of_era - DAYS_BEFORE_1970;
}

int64_t days_in_month(int64_t year, int64_t month) {
  constexpr int64_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Reads exactly `count` digits from the front of `text`.
bool take_digits(std::string_view& text, size_t count, int64_t& value) {
  if (text.size() < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return true;
}

bool take(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

void append_utc_time(std::string& text, int64_t nanoseconds) {
  const int64_t seconds = floor_divide(nanoseconds, NANOSECONDS_PER_SECOND);
  // Taken apart from `seconds`, whose nanoseconds may lie below what 64 bits hold.
  const int64_t remainder = nanoseconds % NANOSECONDS_PER_SECOND;
  const int64_t fraction = remainder < 0 ? remainder + NANOSECONDS_PER_SECOND : remainder;
  const int64_t days = floor_divide(seconds, SECONDS_PER_DAY);
  const int64_t second_of_day = seconds - days * SECONDS_PER_DAY;
  const Date date = date_of(days);
  // The years of four digits, every year a file of today has, without snprintf:
  // a long JSON listing writes two times per file.
  if (date.year >= 0 && date.year <= 9999) {
    char time[] = "0000-00-00T00:00:00.000000000Z";
    const auto put = [&time](size_t end, int64_t value, int digits) {
      for (int i = 0; i < digits; ++i, value /= 10)
        time[end - static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(3, date.year, 4);
    put(6, date.month, 2);
    put(9, date.day, 2);
    put(12, second_of_day / 3600, 2);
    put(15, second_of_day / 60 % 60, 2);
    put(18, second_of_day % 60, 2);
    put(28, fraction, 9);
    text.append(time, sizeof time - 1);
    return;
  }
  char time[48];
  const int length = std::snprintf(
      time, sizeof time, "%04" PRId64 "-%02u-%02uT%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%09" PRId64 "Z", date.year,
      date.month, date.day, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60, fraction);
  text.append(time, static_cast<size_t>(length));
}

bool read_utc_time(std::string_view text, int64_t& nanoseconds) {
  int64_t year, month, day, hour, minute, second;
  if (!take_digits(text, 4, year) || !take(text, '-') || !take_digits(text, 2, month) || !take(text, '-') ||
      !take_digits(text, 2, day) || !take(text, 'T') || !take_digits(text, 2, hour) || !take(text, ':') ||
      !take_digits(text, 2, minute) || !take(text, ':') || !take_digits(text, 2, second))
    return false;
  int64_t fraction = 0;
  if (take(text, '.')) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9 || !take_digits(text, digits, fraction)) return false;
    for (size_t i = digits; i < 9; ++i) fraction *= 10;
  }
  if (text != "Z" || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  if (day > days_in_month(year, month)) return false;
  const int64_t days = days_of({year, static_cast<unsigned>(month), static_cast<unsigned>(day)});
  int64_t seconds = days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
  // Before 1970, the fraction counts back from the next second, so the
  // earliest second that 64 bits hold in part can be read too.
  if (seconds < 0 && fraction > 0) {
    seconds += 1;
    fraction -= NANOSECONDS_PER_SECOND;
  }
  int64_t whole;
  return !__builtin_mul_overflow(seconds, NANOSECONDS_PER_SECOND, &whole) &&
         !__builtin_add_overflow(whole, fraction, &nanoseconds);
}
