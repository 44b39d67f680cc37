#include "commands/span_commands.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/store_command.h"
#include "commands/sql_io.h"
#include "db/schema.h"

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

// The longest span longer than db::kLongSpanSecs (NULL when there is none),
// read from idx_spans_long, and the greatest end, read from idx_spans_end: two
// index lookups, kept current by SQLite on every write from any connection. A
// text or blob end sorts after every number, so it shows up as the greatest
// end; such a span overlaps every later range, as does the longest span when
// its length is not an integer (its times are Reals, or the length overflowed).
// Spans no longer than kLongSpanSecs are left out: the bound covers them.
constexpr auto sql_span_extent_text =
    db::join(db::SqlText("SELECT (SELECT MAX(end_ts - start_ts) FROM spans WHERE "), db::sql_long_span,
             db::SqlText("), (SELECT MAX(end_ts) FROM spans)"));
const std::string_view sql_span_extent = sql_span_extent_text;

namespace {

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

// A length no span exceeds (at least db::kLongSpanSecs), or nothing when no
// integer bound holds (any start may overlap; an empty table lands here too and
// costs nothing).
Result<std::optional<std::int64_t>> longest_span(db::Connection& conn) {
  auto stmt = conn.prepare(sql_span_extent);
  if (!stmt) return stmt.error();
  auto row = stmt->step();
  if (!row) return row.error();
  auto longest = stmt->get_opt_int64(0);
  if (!longest || !stmt->get_int64(1)) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>{std::max(db::kLongSpanSecs, longest->value_or(0))};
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
  // The four steps assume start <= end; reversed, they would copy and trim spans.
  if (start > end) return {};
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
