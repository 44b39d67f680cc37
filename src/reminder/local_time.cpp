#include "reminder/local_time.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pelmor::reminder {
namespace {

constexpr std::int64_t kHour = 3600;
// Zone changes near a local time are found by probing the offsets in force
// this far around it; real offsets lie within ±26 hours of UTC.
constexpr std::int64_t kProbeHours = 27;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The wall time read as if it were UTC.
std::int64_t as_if_utc(const LocalDateTime& t) {
  return days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) *
             86400 +
         t.hour * kHour + t.minute * 60 + t.second;
}

struct Reading {
  LocalDateTime time;
  long offset;  // seconds east of UTC
};

Reading read_local(std::int64_t instant) {
  const auto t = static_cast<time_t>(instant);
  struct tm tm {};
  localtime_r(&t, &tm);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec},
          tm.tm_gmtoff};
}

bool same(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace

LocalDateTime local_time_of(std::int64_t instant) { return read_local(instant).time; }

std::string date_key(const LocalDateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

std::optional<std::int64_t> unique_instant(const LocalDateTime& time) {
  const std::int64_t wall = as_if_utc(time);
  // Every instant with this local time is wall - offset for an offset in force
  // near it; try each distinct one and keep those that read back as `time`.
  std::vector<long> offsets;
  for (std::int64_t h = -kProbeHours; h <= kProbeHours; ++h) {
    const long offset = read_local(wall + h * kHour).offset;
    if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
      offsets.push_back(offset);
    }
  }
  std::optional<std::int64_t> found;
  for (const long offset : offsets) {
    const std::int64_t candidate = wall - offset;
    const Reading back = read_local(candidate);
    if (back.offset != offset || !same(back.time, time)) continue;
    if (found && *found != candidate) return std::nullopt;  // occurs twice
    found = candidate;
  }
  return found;
}

}  // namespace pelmor::reminder
