/*
 * Decides on each call whether to show today's reminder, showing it at most once per local day. It
 * checks the enabled and last-shown settings, locates the chosen time today, reads the day's
 * active time and entry counts through query_int, and hands the texts to the notifier; the day is
 * recorded only after a successful show.
 */
#include "reminder/reminder.h"

#include <optional>
#include <string>

#include "db/db.h"
#include "reminder/local_time.h"
#include "reminder/reminder_text.h"

namespace pelmor::reminder {
namespace {

constexpr std::string_view sql_active_seconds_today =
    "SELECT COALESCE(SUM(end_ts - start_ts), 0) FROM spans WHERE idle = 0 AND start_ts >= ?1 "
    "AND start_ts < ?2";
constexpr std::string_view sql_count_suggested =
    "SELECT COUNT(*) FROM entries WHERE date = ?1 AND status = 'suggested'";
constexpr std::string_view sql_count_entries = "SELECT COUNT(*) FROM entries WHERE date = ?1";

// The window runs six hours past the reminder time, and at least 30 minutes of non-idle time are
// needed.
constexpr std::int64_t kWindowSeconds = 6 * 3600;
constexpr std::int64_t kMinActiveSeconds = 1800;
constexpr std::int64_t kDaySeconds = 86400;

// The single integer of a one-row query, or nothing on any failure.
template <class... Params>
std::optional<std::int64_t> query_int(db::Connection& conn, std::string_view sql,
                                      const Params&... params) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  int index = 0;
  // Braced-list elements are evaluated left to right, so the parameters bind to ?1, ?2 and so on
  // in order; all are bound before any result is checked.
  for (const Result<void>& bound : {stmt->bind(++index, params)...}) {
    if (!bound) return std::nullopt;
  }
  auto row = stmt->step();
  // Fails both on a step error and on a query that yields no row.
  if (!row || !*row) return std::nullopt;
  auto value = stmt->get_int64(0);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

void maybe_remind(AppState& state, platform::Notifier& notifier, const Clock& clock) {
  auto conn = state.conn.lock();
  if (db::get_setting(*conn, "reminder_enabled") != "1") return;

  const std::int64_t now = clock();
  const LocalDateTime local = local_time_of(now);
  const std::string day = date_key(local);
  if (db::get_setting(*conn, "reminder_last") == day) return;

  const auto at = parse_time_of_day(db::get_setting(*conn, "reminder_time").value_or(""));
  if (!at) return;
  const auto target = unique_instant({local.year, local.month, local.day, at->hour, at->minute, 0});
  if (!target) return;
  const std::int64_t elapsed = now - *target;
  // Example: with a 17:30 reminder, a check at 18:00 gives elapsed 1800, inside the window; at
  // 17:00 elapsed is negative, and at 23:31 it exceeds 21600.
  if (elapsed < 0 || elapsed > kWindowSeconds) return;

  // A local midnight that is not one instant gives the day an empty window.
  const std::int64_t day_start = unique_instant({local.year, local.month, local.day, 0, 0, 0}).value_or(0);
  // The window is a fixed 86400 seconds from local midnight, and spans count by start_ts alone,
  // each with its whole length; a failed query counts as no activity.
  const std::int64_t active =
      query_int(*conn, sql_active_seconds_today, day_start, day_start + kDaySeconds).value_or(0);
  if (active < kMinActiveSeconds) return;
  const std::string_view day_key = day;
  const auto suggested = query_int(*conn, sql_count_suggested, day_key);
  const auto total = query_int(*conn, sql_count_entries, day_key);

  // Failed counts reach reminder_body as empty optionals.
  if (!notifier.show(reminder_title(active), reminder_body(suggested, total))) return;
  (void)db::set_setting(*conn, "reminder_last", day);
}

}  // namespace pelmor::reminder
