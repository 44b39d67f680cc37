#pragma once
// Local calendar time in the process's time zone (TZ), through the C library,
// so that it works for any zone; <chrono> of g++ 12 has no zone database.
#include <cstdint>
#include <optional>
#include <string>

namespace pelmor::reminder {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local date and time of a Unix instant.
LocalDateTime local_time_of(std::int64_t instant);

// "YYYY-MM-DD" of the date.
std::string date_key(const LocalDateTime& time);

// The one Unix instant whose local time is `time`; nothing when the local time
// is skipped by a zone change (a gap) or occurs twice (an overlap).
std::optional<std::int64_t> unique_instant(const LocalDateTime& time);

}  // namespace pelmor::reminder
