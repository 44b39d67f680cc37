#include "db/db.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "db/schema.h"
#include "util/private_mode.h"

namespace pelmor::db {
namespace {

constexpr int kBusyTimeoutMs = 5000;

Result<Connection> open_handle(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return make_error("database path contains a NUL byte");
  }
  sqlite3* handle = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  Connection conn(handle);  // closes the handle on every failure below
  if (rc != SQLITE_OK) {
    return make_error(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(handle, 1);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
    return make_error(sqlite3_errmsg(handle));
  }
  return conn;
}

// The activity history is the user's alone. A new file is made 0600 before
// SQLite opens it, so its -wal and -shm (which SQLite creates with the file's
// mode) are 0600 too; files an older build left open to others are closed to
// them before SQLite maps them. URI names and in-memory databases name no file
// of their own; a file that cannot be made here is SQLite's to report.
void keep_private(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.starts_with("file:") || path.find('\0') != std::string::npos) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm"}) util::drop_group_and_other_access(path + suffix);
}

// SQLite's answer when the column is there already: the file is up to date.
bool is_duplicate_column(const Error& e) {
  return e.message.rfind("duplicate column name", 0) == 0;
}

Result<void> run_migrations(Connection& conn) {
  for (std::string_view sql : sql_migrations) {
    auto stmt = conn.prepare(sql);
    Result<void> done = stmt ? stmt->run() : Result<void>(stmt.error());
    // Any other failure would leave a file that breaks later commands, so it
    // fails the open instead of being dropped.
    if (!done && !is_duplicate_column(done.error())) return done;
  }
  return {};
}

// A process killed inside a checkpoint leaves pelmor.db torn, whole only
// together with its -wal; SQLite alone would leave it so until the log next
// reaches the checkpoint size. Checkpointing at the start puts the committed
// state into pelmor.db itself, so that a copy of the file without its -wal (a
// backup, say) taken once the program runs again is whole. Passive: it never
// waits for another process's reader, and what it cannot copy a later
// checkpoint does. Without a log (the rollback journal) it does nothing.
void finish_checkpoint(Connection& conn) {
  (void)sqlite3_wal_checkpoint_v2(conn.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace

Result<Connection> open(const std::string& path) {
  keep_private(path);
  auto conn = open_handle(path);
  if (!conn) return conn;
  // The mode the pragma reports (or a failure) does not matter: a file on a
  // system without shared memory simply keeps its rollback journal.
  if (auto pragma = conn->prepare("PRAGMA journal_mode = 'WAL'")) (void)pragma->step();
  if (auto r = conn->execute_batch(sql_schema); !r) return r.error();
  if (auto r = run_migrations(*conn); !r) return r.error();
  finish_checkpoint(*conn);
  return conn;
}

std::optional<std::string> get_setting(Connection& conn, std::string_view key) {
  auto stmt = conn.prepare("SELECT value FROM settings WHERE key = ?1");
  if (!stmt || !stmt->bind(1, key)) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  auto value = stmt->get_text(0);
  if (!value) return std::nullopt;
  return std::move(*value);
}

Result<void> set_setting(Connection& conn, std::string_view key, std::string_view value) {
  auto stmt = conn.prepare(sql_upsert_setting);
  if (!stmt) return stmt.error();
  if (auto r = stmt->bind(1, key); !r) return r;
  if (auto r = stmt->bind(2, value); !r) return r;
  return stmt->run();
}

}  // namespace pelmor::db
