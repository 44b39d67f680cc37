#include "db/schema.h"

namespace pelmor::db {

const std::string_view sql_schema = R"sql(
CREATE TABLE IF NOT EXISTS spans (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    start_ts INTEGER NOT NULL,
    end_ts INTEGER NOT NULL,
    app TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    idle INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_spans_start ON spans(start_ts);
CREATE INDEX IF NOT EXISTS idx_spans_end ON spans(end_ts);
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date TEXT NOT NULL,
    start_ts INTEGER,
    end_ts INTEGER,
    minutes INTEGER NOT NULL,
    project TEXT NOT NULL DEFAULT '',
    client TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL,
    billable INTEGER NOT NULL DEFAULT 1,
    confidence REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'suggested',
    source TEXT NOT NULL DEFAULT 'ai',
    evidence TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX IF NOT EXISTS idx_entries_date ON entries(date);
CREATE TABLE IF NOT EXISTS projects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    client TEXT NOT NULL DEFAULT '',
    color TEXT NOT NULL DEFAULT '',
    keywords TEXT NOT NULL DEFAULT '',
    billable INTEGER NOT NULL DEFAULT 1,
    min_minutes INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number INTEGER NOT NULL,
    client TEXT NOT NULL,
    bill_to TEXT NOT NULL DEFAULT '',
    issue_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    currency TEXT NOT NULL DEFAULT 'NOK',
    vat_rate REAL NOT NULL DEFAULT 25,
    lines TEXT NOT NULL DEFAULT '[]',
    subtotal REAL NOT NULL DEFAULT 0,
    vat REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'draft'
);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

namespace {

constexpr auto sql_create_long_span_index =
    join(SqlText("CREATE INDEX IF NOT EXISTS idx_spans_long ON spans(end_ts - start_ts) WHERE "), sql_long_span);

}  // namespace

const std::array<std::string_view, 5> sql_migrations = {
    "ALTER TABLE projects ADD COLUMN min_minutes INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE entries ADD COLUMN evidence TEXT NOT NULL DEFAULT '[]'",
    "ALTER TABLE projects ADD COLUMN rate REAL NOT NULL DEFAULT 0",
    // The length index of every span, which each extension of the sampler's
    // span rewrote. Versions before idx_spans_long make it again when they open
    // the file; it is dropped again at the next open. Dropped first, so the
    // index made next can reuse its pages.
    "DROP INDEX IF EXISTS idx_spans_length",
    // get_spans bounds its read by the longest span; this finds it without a scan.
    sql_create_long_span_index,
};

const std::string_view sql_upsert_setting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2)\n"
    "         ON CONFLICT(key) DO UPDATE SET value = ?2";

}  // namespace pelmor::db
