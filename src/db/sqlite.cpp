/*
 * Thin owners of SQLite handles. Connection holds the database handle and prepares Statements and
 * runs batches. Statement holds one prepared statement, binds parameters, steps rows and reads
 * columns with strict type checks. Transaction runs BEGIN IMMEDIATE and rolls back from its
 * destructor unless commit succeeded. Errors come back as Result values carrying SQLite's message
 * for the connection.
 */
#include "db/sqlite.h"

#include <limits>
#include <string>
#include <utility>

#include "util/utf8.h"

namespace pelmor::db {
namespace {

Error error_of(sqlite3* db) {
  // With no handle there is no message to ask SQLite for, so a null handle reports out of memory.
  return make_error(db ? sqlite3_errmsg(db) : "out of memory");
}

Result<void> check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK) return {};
  return error_of(db);
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalized before the other's is taken; finalizing a null
    // statement does nothing.
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Error Statement::last_error() const { return error_of(db_); }

Error Statement::type_error(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  // For a TEXT value in column 3 named title the message reads: Invalid column type Text at index:
  // 3, name: title.
  return make_error(std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt_, column)) +
                    " at index: " + std::to_string(column) + ", name: " + (name ? name : ""));
}

Result<void> Statement::bind(int index, std::int64_t value) {
  return check(db_, sqlite3_bind_int64(stmt_, index, value));
}

Result<void> Statement::bind(int index, double value) {
  return check(db_, sqlite3_bind_double(stmt_, index, value));
}

Result<void> Statement::bind(int index, std::string_view text) {
  // SQLite takes the length as an int, so a longer text is refused before the cast could overflow.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return make_error("string or blob too big");
  }
  // SQLite binds NULL for a null pointer; an empty view is still the empty text.
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end as soon as bind returns.
  return check(db_, sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT));
}

Result<void> Statement::bind(int index, bool value) {
  return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
}

Result<void> Statement::bind(int index, std::optional<std::int64_t> value) {
  if (!value) return bind_null(index);
  return bind(index, *value);
}

Result<void> Statement::bind_null(int index) { return check(db_, sqlite3_bind_null(stmt_, index)); }

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any code other than ROW or DONE, including busy once the connection's time-out is spent, is an
  // error carrying the connection's message.
  return last_error();
}

Result<void> Statement::run() {
  for (;;) {
    auto more = step();
    if (!more) return more.error();
    if (!*more) return {};
  }
}

Result<void> Statement::reset() {
  // Bindings are kept; sqlite3_reset repeats the error of a failed last step.
  return check(db_, sqlite3_reset(stmt_));
}

Result<std::int64_t> Statement::get_int64(int column) const {
  // Strict: a REAL, TEXT, BLOB or NULL value fails rather than being converted.
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return type_error(column);
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Result<std::optional<std::int64_t>> Statement::get_opt_int64(int column) const {
  const int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_NULL) return std::optional<std::int64_t>{};
  if (type != SQLITE_INTEGER) return type_error(column);
  return std::optional<std::int64_t>{sqlite3_column_int64(stmt_, column)};
}

Result<double> Statement::get_double(int column) const {
  const int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, column);
  // An INTEGER is accepted too and widened to double; any other type fails.
  if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, column));
  return type_error(column);
}

Result<bool> Statement::get_bool(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return type_error(column);
  return sqlite3_column_int64(stmt_, column) != 0;
}

Result<std::string> Statement::get_text(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return type_error(column);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // An empty text may come back as a null pointer, read here as the empty string; the bytes then
  // pass through util::to_valid_utf8.
  return util::to_valid_utf8(std::string_view(data ? data : "", data ? static_cast<std::size_t>(size) : 0));
}

// ---- Connection ------------------------------------------------------------

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The handle held so far is closed before the other's is taken; sqlite3_close_v2 of a null
    // handle does nothing.
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<Statement> Connection::prepare(std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return make_error("string or blob too big");
  }
  sqlite3_stmt* stmt = nullptr;
  // The tail pointer is null, so only the first statement of sql is prepared and any text after it
  // is ignored.
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return error_of(db_);
  }
  if (stmt == nullptr) return make_error("not an SQL statement");  // only blanks or comments
  return Statement(db_, stmt);
}

Result<void> Connection::execute_batch(std::string_view sql) {
  const std::string text(sql);  // sqlite3_exec wants a terminated string
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The message sqlite3_exec allocated is preferred, copied into the error and then freed.
  Error error = make_error(message ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return error;
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

// ---- Transaction -----------------------------------------------------------

Result<Transaction> Transaction::begin(Connection& conn) {
  // IMMEDIATE takes the write lock at once, so a conflicting writer shows up here, after the busy
  // wait, rather than at the first write.
  if (auto r = conn.execute_batch("BEGIN IMMEDIATE"); !r) return r.error();
  return Transaction(&conn);
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
  // A moved-from or committed transaction has a null conn_ and does nothing; a failure of the
  // ROLLBACK itself is dropped.
  if (conn_) (void)conn_->execute_batch("ROLLBACK");
}

Result<void> Transaction::commit() {
  if (!conn_) return make_error("cannot commit - no transaction is active");
  if (auto r = conn_->execute_batch("COMMIT"); !r) return r;  // still open: the destructor rolls back
  // Clearing conn_ only after a successful COMMIT keeps the destructor from rolling it back.
  conn_ = nullptr;
  return {};
}

}  // namespace pelmor::db
