#include "commands/span_commands.h"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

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
// then runs the reference statement. Another connection's writes fire none of
// these triggers; PRAGMA data_version, kept beside the bound, tells that one
// committed, and the bound is then measured again.
constexpr std::string_view sql_install_span_extent =
    "CREATE TEMP TABLE span_extent (max_len NOT NULL, data_version INTEGER NOT NULL);\n"
    "INSERT INTO temp.span_extent VALUES (0, -1);\n"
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

// A full scan: on a one-year store some 130 ms, so only when the bound is new or
// another connection has written.
constexpr std::string_view sql_measure_span_extent =
    "UPDATE temp.span_extent SET data_version = ?1, max_len = (SELECT MAX(0, COALESCE(MAX(\n"
    "  CASE WHEN typeof(start_ts) = 'integer' AND typeof(end_ts) = 'integer'\n"
    "  THEN end_ts - start_ts ELSE 9e999 END), 0)) FROM main.spans)";

constexpr std::string_view sql_read_extent = "SELECT max_len, data_version FROM temp.span_extent";
constexpr std::string_view sql_data_version = "PRAGMA main.data_version";

// A read transaction, so that the bound and the rows come from one snapshot of
// the file even while another process writes; rolled back unless ended.
class ReadTransaction {
 public:
  static Result<ReadTransaction> begin(db::Connection& conn) {
    if (auto r = conn.execute_batch("BEGIN DEFERRED"); !r) return r.error();
    return ReadTransaction(conn);
  }
  ReadTransaction(ReadTransaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
  ReadTransaction& operator=(ReadTransaction&&) = delete;
  ~ReadTransaction() {
    if (conn_) (void)conn_->execute_batch("ROLLBACK");
  }
  Result<void> end() {
    auto r = conn_->execute_batch("COMMIT");
    if (r) conn_ = nullptr;
    return r;
  }

 private:
  explicit ReadTransaction(db::Connection& conn) : conn_(&conn) {}
  db::Connection* conn_;
};

// The one row of a statement, ready to read.
Result<db::Statement> one_row(Result<db::Statement> stmt) {
  if (!stmt) return stmt;
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return make_error("no row where one was expected");
  return stmt;
}

// The extent's row (max_len, data_version), created on this connection's
// first call.
Result<db::Statement> read_extent(db::Connection& conn) {
  if (auto stmt = conn.prepare(sql_read_extent)) return one_row(std::move(stmt));
  if (auto r = conn.execute_batch(sql_install_span_extent); !r) return r.error();
  return one_row(conn.prepare(sql_read_extent));
}

// The longest span length, or nothing when it is not an integer (any start may
// overlap); measured again when another connection has committed since it
// was last measured. Runs inside the caller's read transaction.
Result<std::optional<std::int64_t>> longest_span(db::Connection& conn) {
  auto version = one_row(conn.prepare(sql_data_version));
  if (!version) return version.error();
  auto now = version->get_int64(0);
  if (!now) return now.error();
  auto extent = read_extent(conn);
  if (!extent) return extent.error();
  auto seen = extent->get_int64(1);
  if (!seen) return seen.error();
  if (*seen != *now) {
    if (auto r = extent->reset(); !r) return r.error();
    if (auto r = run_sql(conn, sql_measure_span_extent, *now); !r) return r.error();
    extent = one_row(std::move(*extent));
    if (!extent) return extent.error();
  }
  auto longest = extent->get_int64(0);
  if (!longest) return std::optional<std::int64_t>{};  // a Real: infinite
  return std::optional<std::int64_t>{*longest};
}

// The earliest start a span overlapping [start, …) can have, or nothing when no
// bound is known.
Result<std::optional<std::int64_t>> earliest_overlapping_start(db::Connection& conn,
                                                               std::int64_t start) {
  auto longest = longest_span(conn);
  if (!longest) return longest.error();
  if (!*longest) return std::optional<std::int64_t>{};
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (start < kMin + **longest) return std::optional<std::int64_t>{kMin};
  return std::optional<std::int64_t>{start - **longest};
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
  auto tx = ReadTransaction::begin(conn);
  if (!tx) return tx.error();
  auto earliest = earliest_overlapping_start(conn, start);
  if (!earliest) return earliest.error();
  auto stmt = *earliest ? prepare_bound(conn, sql_spans_in_window, start, end, **earliest)
                        : prepare_bound(conn, sql_spans_in_range, start, end);
  if (!stmt) return stmt.error();
  auto spans = collect_rows<records::Span>(*stmt, read_record<records::Span>);
  if (!spans) return spans.error();
  if (auto r = tx->end(); !r) return r.error();
  return spans;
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
