#pragma once
// The texts of the daily reminder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmor::reminder {

// "{h}h {mm}m tracked today", or "{m}m tracked today" under an hour.
std::string reminder_title(std::int64_t active_seconds);

// The body from the day's counts; a count that failed is nothing. A failed or
// zero total means nothing has been drafted yet.
std::string reminder_body(std::optional<std::int64_t> suggested,
                          std::optional<std::int64_t> total);

struct TimeOfDay {
  int hour;
  int minute;
};

// "%H:%M" after trimming Unicode white space: an hour 0-23 and a minute 0-59 of one or two
// digits each, a colon between, nothing else.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace pelmor::reminder
