/*
 * Formats the reminder's title and body and parses the stored reminder time.
 */
#include "reminder/reminder_text.h"

#include <cstdio>
#include <string>

#include "util/unicode_text.h"

namespace pelmor::reminder {
namespace {

// One or two digits at the front of text, no larger than max; consumes them.
std::optional<int> take_number(std::string_view& text, int max) {
  // At most two digits are read, so "123" yields 12 and leaves "3"; on failure the text is left
  // unconsumed.
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < 2 && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  if (n == 0 || value > max) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

}  // namespace

std::string reminder_title(std::int64_t active_seconds) {
  // Leftover seconds are dropped: 5430 gives "1h 30m tracked today", and 2700 gives "45m tracked
  // today".
  const std::int64_t hours = active_seconds / 3600;
  const std::int64_t minutes = (active_seconds % 3600) / 60;
  char text[64];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lldh %02lldm tracked today",
                  static_cast<long long>(hours), static_cast<long long>(minutes));
  } else {
    std::snprintf(text, sizeof text, "%lldm tracked today", static_cast<long long>(minutes));
  }
  return text;
}

std::string reminder_body(std::optional<std::int64_t> suggested,
                          std::optional<std::int64_t> total) {
  if (!total || *total == 0) return "Analyse the day to draft your entries.";
  // A failed suggested count is read as zero drafts waiting.
  const std::int64_t n = suggested.value_or(0);
  if (n == 1) return "1 draft is waiting for you.";
  if (n > 1) return std::to_string(n) + " drafts are waiting for you.";
  return "Everything is approved and ready to log.";
}

std::optional<TimeOfDay> parse_time_of_day(std::string_view stored) {
  const std::string trimmed = util::trim_space(stored);
  // text views trimmed, so trimmed must outlive every use of text.
  std::string_view text = trimmed;
  const auto hour = take_number(text, 23);
  if (!hour || text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const auto minute = take_number(text, 59);
  // Example: "7:5" parses as 7:05, while "24:00" and "07:30x" are refused.
  if (!minute || !text.empty()) return std::nullopt;
  return TimeOfDay{*hour, *minute};
}

}  // namespace pelmor::reminder
