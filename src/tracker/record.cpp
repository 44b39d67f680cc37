#include "tracker/record.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace pelmor::tracker {
namespace {

constexpr std::string_view sql_last_span =
    "SELECT id, end_ts, app, title, idle FROM spans ORDER BY id DESC LIMIT 1";
constexpr std::string_view sql_extend_span = "UPDATE spans SET end_ts = ?1 WHERE id = ?2";
constexpr std::string_view sql_truncate_span =
    "UPDATE spans SET end_ts = MAX(start_ts, ?1) WHERE id = ?2";
constexpr std::string_view sql_insert_idle_span =
    "INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (?1, ?2, ?3, ?4, 1)";
constexpr std::string_view sql_insert_span =
    "INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (?1, ?2, ?3, ?4, ?5)";

// A sample that continues the newest span may be at most this late.
constexpr std::int64_t kMaxExtendGap = 13;
constexpr std::int64_t kTick = 5;

// Prepares `sql`, binds the parameters in order and runs it.
template <class... Params>
Result<void> execute(db::Connection& conn, std::string_view sql, const Params&... params) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  int index = 0;
  // A braced list is evaluated left to right, so the indexes follow the order.
  for (const Result<void>& bound : {stmt->bind(++index, params)...}) {
    if (!bound) return bound;
  }
  return stmt->run();
}

// now - end, or the largest int64 when that does not fit: a row written through
// the span commands may end at any time at all.
std::int64_t gap_since(std::int64_t end, std::int64_t now) {
  std::int64_t gap = 0;
  if (__builtin_sub_overflow(now, end, &gap)) gap = std::numeric_limits<std::int64_t>::max();
  return gap;
}

// What an idle sample records in place of the window.
Activity recorded_activity(bool idle, const Activity& activity) {
  return idle ? Activity{std::string(kAwayApp), ""} : activity;
}

// True when the write succeeded; a failure is logged.
bool log_failure(const LogSink& log, std::string_view what, const Result<void>& result) {
  if (!result) log(std::string("pelmor tracker: ") + std::string(what) + result.error().message);
  return result.ok();
}

bool insert_span(db::Connection& conn, std::int64_t start, std::int64_t now,
                 const Activity& activity, bool idle, const LogSink& log) {
  start = std::min(start, now - 1);  // every span lasts at least one second
  return log_failure(log, "span insert failed: ",
              execute(conn, sql_insert_span, start, now, std::string_view(activity.app),
                      std::string_view(activity.title), std::int64_t{idle ? 1 : 0}));
}

// The user has just been found away: the last idle_secs seconds of the newest
// span go to a new "Away" span.
bool backdate(db::Connection& conn, const NewestSpan& last, std::int64_t now,
              std::uint64_t idle_secs, const LogSink& log) {
  const std::int64_t cutoff =
      idle_secs >= static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0))
          ? 0
          : now - static_cast<std::int64_t>(idle_secs);
  bool cut = true;
  if (last.end_ts > cutoff) {
    cut = log_failure(log, "backdate truncate failed: ",
                      execute(conn, sql_truncate_span, cutoff, last.id));
  }
  const bool inserted = log_failure(log, "idle insert failed: ",
                                    execute(conn, sql_insert_idle_span, std::min(cutoff, now - 1), now,
                                            kAwayApp, std::string_view("")));  // a null view would bind NULL
  return cut && inserted;
}

}  // namespace

std::optional<NewestSpan> read_newest_span(db::Connection& conn) {
  auto stmt = conn.prepare(sql_last_span);
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  auto id = stmt->get_int64(0);
  auto end_ts = stmt->get_int64(1);
  auto app = stmt->get_text(2);
  auto title = stmt->get_text(3);
  auto idle = stmt->get_int64(4);
  if (!id || !end_ts || !app || !title || !idle) return std::nullopt;
  return NewestSpan{*id, *end_ts, std::move(*app), std::move(*title), *idle != 0};
}

bool only_extends(const NewestSpan& last, std::int64_t now, std::uint64_t idle_secs,
                  std::uint64_t threshold, const Activity& activity) {
  const bool idle = idle_secs >= threshold;
  if (now <= last.end_ts || (!last.idle && idle)) return false;
  const Activity current = recorded_activity(idle, activity);
  return current.app == last.app && current.title == last.title && idle == last.idle &&
         gap_since(last.end_ts, now) <= kMaxExtendGap;
}

Result<void> extend_span(db::Connection& conn, std::int64_t id, std::int64_t end) {
  return execute(conn, sql_extend_span, end, id);
}

bool record(db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
            std::uint64_t threshold, const Activity& activity, const LogSink& log) {
  const bool idle = idle_secs >= threshold;
  const Activity current = recorded_activity(idle, activity);

  const std::optional<NewestSpan> last = read_newest_span(conn);
  if (!last) return insert_span(conn, now - kTick, now, current, idle, log);
  if (now <= last->end_ts) return true;  // the clock went back, or two samples in one second

  if (!last->idle && idle) return backdate(conn, *last, now, idle_secs, log);
  if (only_extends(*last, now, idle_secs, threshold, activity)) {
    return log_failure(log, "span extend failed: ", extend_span(conn, last->id, now));
  }
  const std::int64_t gap = gap_since(last->end_ts, now);
  const std::int64_t start = gap > kMaxExtendGap ? now - kTick : std::max(last->end_ts, now - kTick);
  return insert_span(conn, start, now, current, idle, log);
}

}  // namespace pelmor::tracker
