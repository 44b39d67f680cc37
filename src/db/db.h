#pragma once
// The store's three operations on the one connection. Callers hold the
// connection's lock (AppState::conn) for the whole call; nothing here locks.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace pelmor::db {

// Opens (creating if missing) the database file, switches it to WAL, sets a busy
// time-out of 5 s, runs the schema batch and the migrations, and checkpoints
// the log a killed run may have left, so that pelmor.db itself holds the last
// commit. The file and its -wal and -shm are readable and writable by their
// owner only (0600).
Result<Connection> open(const std::string& path);

// The stored value of key, or nothing when absent or on any failure.
std::optional<std::string> get_setting(Connection& conn, std::string_view key);

// Inserts or replaces the value of key.
Result<void> set_setting(Connection& conn, std::string_view key, std::string_view value);

}  // namespace pelmor::db
