// The store: opening new, old and foreign files, the migrations, the settings
// accessors, and the wrapper's strict column reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "support/other_user.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor {
namespace {

using testing::open_or_fail;
using testing::TempDir;

std::vector<std::string> column_names(db::Connection& conn, const std::string& table) {
  auto stmt = conn.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  EXPECT_TRUE(stmt.ok());
  EXPECT_TRUE(stmt->bind(1, table).ok());
  std::vector<std::string> names;
  while (*stmt->step()) names.push_back(*stmt->get_text(0));
  return names;
}

// Returns the first column of the first row only, as text. The typed read rejects integers, so
// callers write `|| ''` to turn numbers into text. Failures are recorded as non-fatal
// expectations, and the function then returns an empty string so the calling test can go on and
// report more.
std::string query_text(db::Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt.ok()) << sql;
  auto row = stmt->step();
  EXPECT_TRUE(row.ok() && *row) << sql;
  auto text = stmt->get_text(0);
  EXPECT_TRUE(text.ok()) << text.error().message;
  return text.ok() ? *text : "";
}

// Folds every schema object into one string of type:name:sql lines sorted by name, so two dumps
// are equal only if no table, index or trigger was added, dropped or redefined. ifnull covers
// entries such as automatic indexes, whose sql is NULL.
std::string schema_dump(db::Connection& conn) {
  return query_text(conn, "SELECT group_concat(type || ':' || name || ':' || ifnull(sql, ''), '\n') "
                          "FROM (SELECT * FROM sqlite_schema ORDER BY name)");
}

// Binary mode, so the bytes come back exactly as stored, for comparison with what was written.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A connection without the schema, for writing files of other shapes.
db::Connection open_raw(const std::string& path) {
  // sqlite3_open creates the file if it is missing, and applies none of the store's setup, so the
  // shapes written here are exactly the SQL the test gives.
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
  return db::Connection(handle);
}

// An ASSERT inside a void helper returns from the helper only; the calling test keeps running but
// is marked failed.
void exec(db::Connection& conn, const std::string& sql) {
  auto r = conn.execute_batch(sql);
  ASSERT_TRUE(r.ok()) << r.error().message;
}

// The spans idx_spans_long holds, by app.
std::string long_spans(db::Connection& conn) {
  // INDEXED BY makes SQLite fail the query if idx_spans_long is missing or cannot serve this
  // WHERE, so the WHERE must be db::sql_long_span itself. A wrong or absent index shows as a
  // failed query, not as a silent table scan.
  return query_text(conn, "SELECT group_concat(app, ',') FROM spans INDEXED BY idx_spans_long WHERE " +
                              std::string(db::sql_long_span));
}

// Expected order after migration: min_minutes and rate come after billable, the last column of the
// old-file shape below.
const std::vector<std::string> kProjectColumns = {"id",       "name",     "client",      "color",
                                                  "keywords", "billable", "min_minutes", "rate"};
// evidence is last, after source, which ends the entries table in the old-file shape.
const std::vector<std::string> kEntryColumns = {
    "id",      "date",        "start_ts", "end_ts",     "minutes", "project",  "client",
    "description", "billable", "confidence", "status", "source", "evidence"};

TEST(db_open, creates_a_new_file_with_every_table_index_and_column) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // Names starting with sqlite_ are left out, since SQLite makes those itself (sqlite_sequence for
  // AUTOINCREMENT, automatic indexes for UNIQUE).
  EXPECT_EQ(query_text(conn, "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema "
                             "WHERE name NOT LIKE 'sqlite_%' ORDER BY name)"),
            "entries,idx_entries_date,idx_spans_end,idx_spans_long,idx_spans_start,invoices,projects,settings,spans");
  EXPECT_EQ(column_names(conn, "projects"), kProjectColumns);
  EXPECT_EQ(column_names(conn, "entries"), kEntryColumns);
  EXPECT_EQ(column_names(conn, "spans"),
            (std::vector<std::string>{"id", "start_ts", "end_ts", "app", "title", "idle"}));
  EXPECT_EQ(column_names(conn, "invoices"),
            (std::vector<std::string>{"id", "number", "client", "bill_to", "issue_date", "due_date",
                                      "currency", "vat_rate", "lines", "subtotal", "vat", "total",
                                      "status"}));
  EXPECT_EQ(column_names(conn, "settings"), (std::vector<std::string>{"key", "value"}));
  // WAL mode is stored in the file, and it is why the -wal and -shm files checked in the
  // permissions test exist.
  EXPECT_EQ(query_text(conn, "PRAGMA journal_mode"), "wal");
  // Another process holding the file locked is waited for, not an error at once.
  EXPECT_EQ(query_text(conn, "SELECT timeout || '' FROM pragma_busy_timeout"), "5000");
}

TEST(db_open, migrates_an_old_file_keeping_its_rows) {
  TempDir dir;
  const std::string path = dir.file("old.db");
  {
    // The old shape has no min_minutes, rate or evidence columns and no idx_spans_long, and it
    // already holds rows.
    auto conn = open_raw(path);
    exec(conn,
         "CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
         " client TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT '',"
         " keywords TEXT NOT NULL DEFAULT '', billable INTEGER NOT NULL DEFAULT 1);"
         "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL,"
         " start_ts INTEGER, end_ts INTEGER, minutes INTEGER NOT NULL,"
         " project TEXT NOT NULL DEFAULT '', client TEXT NOT NULL DEFAULT '',"
         " description TEXT NOT NULL, billable INTEGER NOT NULL DEFAULT 1,"
         " confidence REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'suggested',"
         " source TEXT NOT NULL DEFAULT 'ai');"
         "INSERT INTO projects (name) VALUES ('Acme'), ('Globex');"
         "INSERT INTO entries (date, minutes, description) VALUES ('2026-01-05', 30, 'review');"
         "CREATE TABLE spans (id INTEGER PRIMARY KEY AUTOINCREMENT, start_ts INTEGER NOT NULL,"
         " end_ts INTEGER NOT NULL, app TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
         " idle INTEGER NOT NULL DEFAULT 0);"
         "INSERT INTO spans (start_ts, end_ts, app) VALUES (100, 160, 'a'), (200, 1200, 'b');");
  }
  // This open must add the columns and the index without losing the two projects, the entry or the
  // two spans.
  auto conn = open_or_fail(path);
  EXPECT_EQ(column_names(conn, "projects"), kProjectColumns);
  EXPECT_EQ(column_names(conn, "entries"), kEntryColumns);
  // Existing rows take the new columns' defaults. typeof(rate) = real shows the default is stored
  // as a REAL 0.0, not the integer 0.
  EXPECT_EQ(query_text(conn, "SELECT group_concat(name || ':' || min_minutes || ':' || typeof(rate) "
                             "|| ':' || rate, ',') FROM projects"),
            "Acme:0:real:0.0,Globex:0:real:0.0");
  // The stored description survives, and the new evidence column reads as an empty JSON array on
  // the existing row.
  EXPECT_EQ(query_text(conn, "SELECT description || ':' || evidence FROM entries"), "review:[]");
  // The length index is built over the spans already stored.
  EXPECT_EQ(long_spans(conn), "b");
}

// Versions before idx_spans_long make the length index of every span on each
// open: it is replaced on a file from before, and dropped again after such a
// version has opened the file since, keeping the spans that version wrote.
TEST(db_open, drops_the_length_index_of_every_span_whenever_an_older_version_made_it) {
  TempDir dir;
  std::string fresh;
  {
    auto conn = open_or_fail(dir.file("fresh.db"));
    // The schema of a brand-new file is the target that each repaired file must match exactly.
    fresh = schema_dump(conn);
  }
  // An expression index over every span's length, unlike the partial idx_spans_long.
  const std::string old_index = "CREATE INDEX IF NOT EXISTS idx_spans_length ON spans(end_ts - start_ts);";
  // What the older version did to a file this one made.
  for (const auto& [name, older] : std::vector<std::pair<std::string, std::string>>{
           {"made_before_the_partial_index", "DROP INDEX idx_spans_long;" + old_index},
           {"opened_by_an_older_version_since", old_index}}) {
    // Names the case in any failure message, since both cases run in one test.
    SCOPED_TRACE(name);
    const std::string path = dir.file(name + ".db");
    {
      // Made by this version, so the file starts with idx_spans_long; short lasts 60 and long
      // lasts 4900.
      auto conn = open_or_fail(path);
      exec(conn, "INSERT INTO spans (start_ts, end_ts, app) VALUES (0, 60, 'short'), (100, 5000, 'long')");
    }
    {
      auto conn = open_raw(path);
      // The raw connection runs the older steps, then adds a span lasting 81000 while
      // idx_spans_long may be absent, so the rebuilt index must pick it up.
      exec(conn, older + "INSERT INTO spans (start_ts, end_ts, app) VALUES (9000, 90000, 'later')");
    }
    auto conn = open_or_fail(path);
    // Equality with the fresh dump means idx_spans_length is gone and idx_spans_long is back with
    // its original definition.
    EXPECT_EQ(schema_dump(conn), fresh);
    // short is left out; long and later are both found through the index, including the span
    // written while the index was absent.
    EXPECT_EQ(long_spans(conn), "long,later");
  }
}

TEST(db_open, reopening_an_up_to_date_file_changes_nothing) {
  TempDir dir;
  const std::string path = dir.file("pelmor.db");
  std::string before;
  {
    // A row is written so the check also covers data, not just the schema.
    auto conn = open_or_fail(path);
    exec(conn, "INSERT INTO projects (name) VALUES ('Acme')");
    before = schema_dump(conn);
  }
  auto conn = open_or_fail(path);
  // A repeated open must leave the schema exactly as the first open left it.
  EXPECT_EQ(schema_dump(conn), before);
  // Exactly one project, so the second open neither dropped nor copied rows.
  EXPECT_EQ(query_text(conn, "SELECT count(*) || ':' || group_concat(name) FROM projects"), "1:Acme");
}

// The migrations run on every open; once done they must not write, or each
// start of the program would build an index again.
TEST(db_open, reopening_an_up_to_date_file_writes_nothing_to_it) {
  TempDir dir;
  const std::string path = dir.file("pelmor.db");
  // This connection stays open, so it can watch for commits made by the second.
  auto first = open_or_fail(path);
  // The long span means the length index already has something to hold before the second open.
  exec(first, "INSERT INTO spans (start_ts, end_ts, app) VALUES (0, 5000, 'long')");
  // Another connection's commit changes the value this one reads.
  const auto data_version = [&] { return query_text(first, "SELECT data_version || '' FROM pragma_data_version"); };
  // Taken after the insert. data_version ignores this connection's own commits, so only the second
  // connection can change it.
  const std::string before = data_version();
  auto second = open_or_fail(path);
  // Opening the second connection runs every migration; an unchanged value means it committed
  // nothing.
  EXPECT_EQ(data_version(), before);
  exec(second, "INSERT INTO spans (start_ts, end_ts, app) VALUES (10, 20, 'short')");
  // A real write through the second connection does change the value, which shows the probe can
  // detect a commit.
  EXPECT_NE(data_version(), before);
}

TEST(db_open, fails_on_a_file_that_is_not_a_database_and_leaves_it_alone) {
  TempDir dir;
  const std::string path = dir.file("notes.db");
  // 4096 bytes that cannot form an SQLite header.
  const std::string content(4096, 'x');
  std::ofstream(path, std::ios::binary) << content;
  auto conn = db::open(path);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().message, "file is not a database");
  // The failed open must not truncate, overwrite or turn the file into a new database.
  EXPECT_EQ(read_file(path), content);
}

TEST(db_open, fails_when_a_migration_fails_for_a_reason_other_than_an_existing_column) {
  TempDir dir;
  const std::string path = dir.file("odd.db");
  {
    auto conn = open_raw(path);
    // "projects" is a view here: the schema batch passes, adding `rate` cannot.
    exec(conn, "CREATE TABLE p0 (id INTEGER PRIMARY KEY, name TEXT);"
               "CREATE VIEW projects AS SELECT id, name FROM p0;");
  }
  auto conn = db::open(path);
  ASSERT_FALSE(conn.ok());
  // The open reports SQLite's own error text unchanged.
  EXPECT_EQ(conn.error().message, "Cannot add a column to a view");
}

TEST(db_open, fails_on_a_path_it_cannot_create) {
  TempDir dir;
  auto conn = db::open(dir.file("missing-folder/pelmor.db"));
  ASSERT_FALSE(conn.ok());
  // SQLite's message for a file it cannot open, here because the folder does not exist.
  EXPECT_EQ(conn.error().message, "unable to open database file");
  // The length 8 keeps the embedded NUL in the path; such a path must fail to open.
  EXPECT_FALSE(db::open(std::string("bad\0name", 8)).ok());
}

// Every window title lives in these files: a new store is its user's alone, and
// files an older build made readable to others are closed to them on open.
TEST(db_open, the_file_and_its_wal_and_shm_are_readable_by_their_user_alone) {
  struct Row {
    const char* name;
    // Cases with a mode cover files that were too open, and also an already private set that must
    // stay 0600.
    int existing_mode;  // of all three files before the open; -1: a new store
  };
  for (const auto& row : std::initializer_list<Row>{
           {"new", -1}, {"world_readable", 0644}, {"world_writable", 0666}, {"group_readable", 0640}, {"private", 0600}}) {
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));  // only the files' own modes guard them
    const std::string path = dir.file("pelmor.db");
    std::optional<db::Connection> older;  // an open WAL connection keeps the -wal and -shm on disk
    if (row.existing_mode >= 0) {
      older = open_raw(path);
      // The write creates the -wal and -shm files, so all three exist to chmod before the store
      // opens them.
      exec(*older, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
      for (const char* suffix : {"", "-wal", "-shm"}) {
        ::chmod((path + suffix).c_str(), static_cast<mode_t>(row.existing_mode));
      }
    }
    // The store's open must tighten all three files, whatever modes they had.
    auto conn = open_or_fail(path);
    // A write ensures that a brand-new store also has its -wal and -shm on disk for the checks
    // below.
    exec(conn, "INSERT INTO settings (key, value) VALUES ('k', 'v')");
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string file = path + suffix;
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << row.name << " " << file;
      // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the
      // file-type bits.
      EXPECT_EQ(st.st_mode & 07777, 0600u) << row.name << " " << file;
      // When no answer is returned the cross-user check is skipped; the mode check above still
      // runs.
      if (auto can = testing::other_user_can_open(file)) {
        EXPECT_FALSE(*can) << row.name << " " << file;
      }
    }
  }
}

TEST(db_settings, absent_key_is_nothing_and_a_second_write_replaces_the_first) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // A key never written reads as nullopt, not as an empty string.
  EXPECT_EQ(db::get_setting(conn, "reminder_last"), std::nullopt);
  ASSERT_TRUE(db::set_setting(conn, "reminder_last", "2026-01-05").ok());
  // Writing the same key twice must replace the stored value.
  ASSERT_TRUE(db::set_setting(conn, "reminder_last", "2026-01-06").ok());
  EXPECT_EQ(db::get_setting(conn, "reminder_last"), "2026-01-06");
  // One row after two writes shows the second write replaced the first instead of adding a row.
  EXPECT_EQ(query_text(conn, "SELECT count(*) || '' FROM settings"), "1");
}

TEST(db_settings, a_value_that_is_not_text_reads_as_nothing) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // The column's text affinity turns numbers into text; a blob stays a blob.
  exec(conn, "INSERT INTO settings (key, value) VALUES ('idle_threshold_secs', x'333030')");
  // A blob under the key reads as absent instead of failing the read.
  EXPECT_EQ(db::get_setting(conn, "idle_threshold_secs"), std::nullopt);
}

TEST(db_settings, a_write_that_fails_returns_the_sqlite_error) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // The trigger aborts every insert into settings with its own message.
  exec(conn, "CREATE TRIGGER no_writes BEFORE INSERT ON settings "
             "BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END");
  auto r = db::set_setting(conn, "reminder_last", "2026-01-05");
  ASSERT_FALSE(r.ok());
  // The message raised by the trigger is returned unchanged as the error.
  EXPECT_EQ(r.error().message, "settings are read-only");
}

TEST(db_schema, ids_are_never_handed_out_twice) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // AUTOINCREMENT records the highest id ever used in sqlite_sequence, so deleting id 2 does not
  // free it.
  exec(conn, "INSERT INTO projects (name) VALUES ('a'), ('b'); DELETE FROM projects WHERE name = 'b';"
             "INSERT INTO projects (name) VALUES ('c')");
  // c gets 3, not the 2 freed by the delete.
  EXPECT_EQ(query_text(conn, "SELECT group_concat(id || name) FROM projects"), "1a,3c");
}

TEST(db_transaction, rolls_back_unless_committed) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  {
    // This transaction is destroyed at the closing brace without commit, which must roll back the
    // insert.
    auto tx = db::Transaction::begin(conn);
    ASSERT_TRUE(tx.ok());
    exec(conn, "INSERT INTO projects (name) VALUES ('dropped')");
  }
  {
    auto tx = db::Transaction::begin(conn);
    ASSERT_TRUE(tx.ok());
    exec(conn, "INSERT INTO projects (name) VALUES ('kept')");
    // Only a committed transaction keeps its rows.
    ASSERT_TRUE(tx->commit().ok());
  }
  EXPECT_EQ(query_text(conn, "SELECT group_concat(name) FROM projects"), "kept");
}

// ---- typed column reads ------------------------------------------------------

enum class Read { Int64, OptInt64, Double, Bool, Text };

// One stored value, the typed read applied to it, and the text that read must produce.
struct ColumnCase {
  const char* stored;  // SQL expression for the value
  Read read;
  const char* expected;  // the value read as text, or the error message
};

// Turns either result of the typed read into one comparable string: the value formatted, or
// "error: " plus the message. The return after the switch is reached only by an out-of-range Read.
std::string read_as_text(const db::Statement& stmt, Read read) {
  auto show = [](const auto& r, auto&& format) -> std::string {
    return r.ok() ? format(*r) : "error: " + r.error().message;
  };
  switch (read) {
    case Read::Int64: return show(stmt.get_int64(0), [](auto v) { return std::to_string(v); });
    case Read::OptInt64:
      return show(stmt.get_opt_int64(0), [](auto v) { return v ? std::to_string(*v) : "none"; });
    case Read::Double: return show(stmt.get_double(0), [](auto v) { return std::to_string(v); });
    case Read::Bool: return show(stmt.get_bool(0), [](auto v) { return std::string(v ? "true" : "false"); });
    case Read::Text: return show(stmt.get_text(0), [](const auto& v) { return v; });
  }
  return "";
}

class ColumnReads : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnReads, are_strict_about_the_stored_type) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // The alias gives the column the name "value" that the expected error texts quote.
  auto stmt = conn.prepare(std::string("SELECT ") + GetParam().stored + " AS value");
  ASSERT_TRUE(stmt.ok()) << stmt.error().message;
  // Each case selects one literal, so one step always yields the row.
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(read_as_text(*stmt, GetParam().read), GetParam().expected);
}

// No read converts between storage classes: text digits fail every numeric read, a real fails
// Int64, and NULL fails every read but OptInt64. The only widening is an integer read as Double (3
// gives 3.000000). Bool is true for any nonzero integer, such as 2. The smallest int64 survives
// exactly.
INSTANTIATE_TEST_SUITE_P(
    db_statement, ColumnReads,
    ::testing::Values(
        ColumnCase{"42", Read::Int64, "42"},
        ColumnCase{"-9223372036854775808", Read::Int64, "-9223372036854775808"},
        ColumnCase{"'42'", Read::Int64, "error: Invalid column type Text at index: 0, name: value"},
        ColumnCase{"4.5", Read::Int64, "error: Invalid column type Real at index: 0, name: value"},
        ColumnCase{"NULL", Read::Int64, "error: Invalid column type Null at index: 0, name: value"},
        ColumnCase{"x'00'", Read::Int64, "error: Invalid column type Blob at index: 0, name: value"},
        ColumnCase{"NULL", Read::OptInt64, "none"},
        ColumnCase{"7", Read::OptInt64, "7"},
        ColumnCase{"'7'", Read::OptInt64, "error: Invalid column type Text at index: 0, name: value"},
        ColumnCase{"2.5", Read::Double, "2.500000"},
        ColumnCase{"3", Read::Double, "3.000000"},
        ColumnCase{"'2.5'", Read::Double, "error: Invalid column type Text at index: 0, name: value"},
        ColumnCase{"0", Read::Bool, "false"},
        ColumnCase{"2", Read::Bool, "true"},
        ColumnCase{"'1'", Read::Bool, "error: Invalid column type Text at index: 0, name: value"},
        ColumnCase{"'Mail'", Read::Text, "Mail"},
        ColumnCase{"''", Read::Text, ""},
        ColumnCase{"12", Read::Text, "error: Invalid column type Integer at index: 0, name: value"},
        ColumnCase{"NULL", Read::Text, "error: Invalid column type Null at index: 0, name: value"},
        // Invalid UTF-8 stored as text is repaired, never an error.
        ColumnCase{"CAST(x'41ff42' AS TEXT)", Read::Text, "A\xEF\xBF\xBD" "B"},
        ColumnCase{"CAST(x'e282' AS TEXT)", Read::Text, "\xEF\xBF\xBD"}));

TEST(db_statement, type_error_names_the_column_and_its_index) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  // The column's INTEGER affinity cannot convert 'no' into a number, so idle really holds text.
  exec(conn, "INSERT INTO spans (start_ts, end_ts, app, title) VALUES (1, 2, 'Mail', 'x');"
             "UPDATE spans SET idle = 'no'");
  auto stmt = conn.prepare("SELECT id, start_ts, end_ts, app, title, idle FROM spans");
  ASSERT_TRUE(stmt.ok());
  ASSERT_TRUE(*stmt->step());
  auto idle = stmt->get_bool(5);
  ASSERT_FALSE(idle.ok());
  // The message gives the column's position in the SELECT (5) and its name.
  EXPECT_EQ(idle.error().message, "Invalid column type Text at index: 5, name: idle");
}

TEST(db_statement, an_empty_text_binds_the_empty_text_never_null) {
  TempDir dir;
  auto conn = open_or_fail(dir.file("pelmor.db"));
  auto stmt = conn.prepare("SELECT typeof(?1), typeof(?2)");
  ASSERT_TRUE(stmt.ok());
  // A default string_view has a null data pointer; the bind must still store empty text, not SQL
  // NULL.
  ASSERT_TRUE(stmt->bind(1, std::string_view{}).ok());
  ASSERT_TRUE(stmt->bind(2, std::string_view("")).ok());
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->get_text(0), "text");
  EXPECT_EQ(*stmt->get_text(1), "text");
}

}  // namespace
}  // namespace pelmor
