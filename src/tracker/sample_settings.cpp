/*
 * Turns the two stored settings into a SampleSettings and matches an application name against the
 * exclusion list. read_sample_settings fetches both values with db::get_setting and passes the
 * threshold text to parse_idle_threshold. is_excluded then takes the list that was read.
 */
#include "tracker/sample_settings.h"

#include <limits>

#include "db/db.h"
#include "tracker/text.h"
#include "util/unicode_text.h"

namespace pelmor::tracker {

std::uint64_t parse_idle_threshold(const std::optional<std::string>& stored) {
  if (!stored) return kDefaultIdleThreshold;
  std::string_view digits = *stored;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return kDefaultIdleThreshold;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kDefaultIdleThreshold;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The overflow test runs before the multiply: value*10+digit fits only while value <= (max -
    // digit)/10. So "18446744073709551616" returns the default instead of wrapping.
    if (value > (kMax - digit) / 10) return kDefaultIdleThreshold;
    value = value * 10 + digit;
  }
  return value;
}

SampleSettings read_sample_settings(db::Connection& conn) {
  SampleSettings settings;
  settings.idle_threshold = parse_idle_threshold(db::get_setting(conn, "idle_threshold_secs"));
  // A missing setting keeps the default list. A stored empty string replaces it, which excludes
  // nothing.
  if (auto excluded = db::get_setting(conn, "excluded_apps")) {
    settings.excluded_apps = std::move(*excluded);
  }
  return settings;
}

bool is_excluded(std::string_view app, std::string_view excluded_apps) {
  const std::string name = to_lower(app);
  while (true) {
    const std::size_t comma = excluded_apps.find(',');
    const std::string item = to_lower(util::trim_space(excluded_apps.substr(0, comma)));
    // Items under 2 bytes are skipped, so an empty item from a trailing comma or ",," cannot match
    // every name. The match is a substring test, so "pass" excludes "KeePassXC".
    if (item.size() >= 2 && name.find(item) != std::string::npos) return true;
    if (comma == std::string_view::npos) return false;
    excluded_apps.remove_prefix(comma + 1);
  }
}

}  // namespace pelmor::tracker
