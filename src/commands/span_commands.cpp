#include "commands/span_commands.h"

#include <limits>
#include <optional>
#include <string_view>

#include "commands/store_command.h"
#include "commands/sql_io.h"

namespace pelmor::commands {

const std::string_view sql_spans_in_range =
    "SELECT id, start_ts, end_ts, app, title, idle FROM spans\n"
    "             WHERE end_ts > ?1 AND start_ts < ?2 ORDER BY start_ts ASC";

// Walking idx_spans_start up to ?2 from the beginning of history costs time in
// proportion to the history. A span overlapping [?1, ?2) that begins before ?1
// is longer than ?1 - start_ts, so starts earlier than ?1 - (longest span) can
// be skipped: ?3 is that bound. The "+" keeps the planner on the start index,
// whose (start_ts, rowid) order is the order the reference statement yields.
const std::string_view sql_spans_in_window =
    "SELECT id, start_ts, end_ts, app, title, idle FROM spans\n"
    "             WHERE start_ts >= ?3 AND start_ts < ?2 AND +end_ts > ?1\n"
    "             ORDER BY start_ts ASC, id ASC";

namespace {

// The longest span of the connection's life, kept in the connection's temporary
// schema by triggers on every insert and every change of a span's times, so that
// the sampler, the span commands and anything else on this connection keep it
// current without knowing of it. It only ever grows: deletes and trims leave an
// upper bound, which is all get_spans needs. A span whose times are not both
// integers, or whose length overflows into a Real, makes it a Real, and get_spans
// then runs the reference statement.
constexpr std::string_view sql_install_span_extent =
    "CREATE TEMP TABLE span_extent (max_len NOT NULL);\n"
    "INSERT INTO temp.span_extent SELECT MAX(0, COALESCE(MAX(\n"
    "  CASE WHEN typeof(start_ts) = 'integer' AND typeof(end_ts) = 'integer'\n"
    "  THEN end_ts - start_ts ELSE 9e999 END), 0)) FROM main.spans;\n"
    "CREATE TEMP TRIGGER span_extent_insert AFTER INSERT ON main.spans BEGIN\n"
    "  UPDATE span_extent SET max_len = MAX(max_len,\n"
    "    CASE WHEN typeof(NEW.start_ts) = 'integer' AND typeof(NEW.end_ts) = 'integer'\n"
    "    THEN NEW.end_ts - NEW.start_ts ELSE 9e999 END);\n"
    "END;\n"
    "CREATE TEMP TRIGGER span_extent_update AFTER UPDATE OF start_ts, end_ts ON main.spans BEGIN\n"
    "  UPDATE span_extent SET max_len = MAX(max_len,\n"
    "    CASE WHEN typeof(NEW.start_ts) = 'integer' AND typeof(NEW.end_ts) = 'integer'\n"
    "    THEN NEW.end_ts - NEW.start_ts ELSE 9e999 END);\n"
    "END;";

constexpr std::string_view sql_read_longest = "SELECT max_len FROM temp.span_extent";

// Creates the extent on this connection, measured over the spans stored so far.
Result<void> install_span_extent(db::Connection& conn) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  if (auto r = conn.execute_batch(sql_install_span_extent); !r) return r;
  return tx->commit();
}

// The earliest start a span overlapping [start, …) can have, or nothing when no
// bound is known (any start may overlap).
Result<std::optional<std::int64_t>> earliest_overlapping_start(db::Connection& conn,
                                                               std::int64_t start) {
  auto stmt = conn.prepare(sql_read_longest);
  if (!stmt) {
    // No extent yet on this connection: create it, then read it.
    if (auto r = install_span_extent(conn); !r) return r.error();
    stmt = conn.prepare(sql_read_longest);
    if (!stmt) return stmt.error();
  }
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return make_error("the span extent has no row");
  auto longest = stmt->get_int64(0);
  if (!longest) return std::optional<std::int64_t>{};  // infinite (a Real)
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (start < kMin + *longest) return std::optional<std::int64_t>{kMin};
  return std::optional<std::int64_t>{start - *longest};
}

constexpr std::string_view sql_insert_span =
    "INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (?1, ?2, ?3, ?4, ?5)";

constexpr std::string_view sql_cut_split =
    "INSERT INTO spans (start_ts, end_ts, app, title, idle)\n"
    "         SELECT ?2, end_ts, app, title, idle FROM spans WHERE start_ts < ?1 AND end_ts > ?2";
constexpr std::string_view sql_cut_trim_end =
    "UPDATE spans SET end_ts = ?1 WHERE start_ts < ?1 AND end_ts > ?1";
constexpr std::string_view sql_cut_trim_start =
    "UPDATE spans SET start_ts = ?1 WHERE start_ts < ?1 AND end_ts > ?1";
constexpr std::string_view sql_cut_delete =
    "DELETE FROM spans WHERE start_ts >= ?1 AND end_ts <= ?2";

}  // namespace

Result<std::vector<records::Span>> get_spans(db::Connection& conn, std::int64_t start,
                                             std::int64_t end) {
  auto earliest = earliest_overlapping_start(conn, start);
  if (!earliest) return earliest.error();
  auto stmt = *earliest ? prepare_bound(conn, sql_spans_in_window, start, end, **earliest)
                        : prepare_bound(conn, sql_spans_in_range, start, end);
  if (!stmt) return stmt.error();
  return collect_rows<records::Span>(*stmt, read_record<records::Span>);
}

Result<void> insert_spans(db::Connection& conn, const std::vector<records::SpanInput>& spans) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  // One statement for the whole list, rebound per span: a sample day is
  // thousands of rows, and the sampler waits for the lock meanwhile.
  auto insert = conn.prepare(sql_insert_span);
  if (!insert) return insert.error();
  for (const auto& s : spans) {
    if (auto r = bind_all(*insert, s.start_ts, s.end_ts, s.app, s.title, s.idle); !r) return r;
    if (auto r = insert->run(); !r) return r;
    if (auto r = insert->reset(); !r) return r;
  }
  return tx->commit();
}

Result<void> clear_spans(db::Connection& conn, std::int64_t start, std::int64_t end) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  if (auto r = run_sql(conn, sql_cut_split, start, end); !r) return r;
  if (auto r = run_sql(conn, sql_cut_trim_end, start); !r) return r;
  if (auto r = run_sql(conn, sql_cut_trim_start, end); !r) return r;
  if (auto r = run_sql(conn, sql_cut_delete, start, end); !r) return r;
  return tx->commit();
}

void register_span_commands(CommandTable& table) {
  table.add("get_spans", store_command<std::int64_t, std::int64_t>({"startTs", "endTs"}, get_spans));
  table.add("insert_spans", store_command<std::vector<records::SpanInput>>({"spans"}, insert_spans));
  table.add("clear_spans", store_command<std::int64_t, std::int64_t>({"startTs", "endTs"}, clear_spans));
}

}  // namespace pelmor::commands
