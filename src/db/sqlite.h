#pragma once
// The one SQLite wrapper: RAII handles over the C API, errors as values whose
// message is SQLite's own text, and strict typed column reads.
#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::db {

class Connection;

// A prepared statement, finalised when it goes out of scope. Parameters are
// numbered from 1 (?1, ?2 …), columns from 0.
class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, double value);
  Result<void> bind(int index, std::string_view text);
  // Without these a string literal would bind as bool and an int be ambiguous.
  Result<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Result<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, std::int64_t>)
  Result<void> bind(int index, I value) {
    return bind(index, static_cast<std::int64_t>(value));
  }
  Result<void> bind(int index, bool value);  // stored as 1 / 0
  Result<void> bind(int index, std::optional<std::int64_t> value);  // none binds NULL
  Result<void> bind_null(int index);

  // Runs one step: true when a row is ready to read, false when done.
  Result<bool> step();
  // Steps to the end, ignoring rows; for statements that return none.
  Result<void> run();
  Result<void> reset();

  // Strict reads: a stored value of another type fails with
  // "Invalid column type {Text|Integer|Real|Blob|Null} at index: {i}, name: {column}".
  Result<std::int64_t> get_int64(int column) const;                 // Integer only
  Result<std::optional<std::int64_t>> get_opt_int64(int column) const;  // Integer or Null
  Result<double> get_double(int column) const;                      // Real or Integer
  Result<bool> get_bool(int column) const;                          // Integer, non-zero is true
  Result<std::string> get_text(int column) const;  // Text only; bad UTF-8 replaced by U+FFFD

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Error last_error() const;
  Error type_error(int column) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// One open database connection, closed when it goes out of scope.
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* handle) : db_(handle) {}
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  Result<Statement> prepare(std::string_view sql);
  // Runs a batch of statements without parameters.
  Result<void> execute_batch(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A transaction that rolls back unless committed. Begun with BEGIN IMMEDIATE so
// that a writer never fails half-way on a lock upgrade.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn);
  Transaction(Transaction&&) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  Connection* conn_ = nullptr;
};

}  // namespace pelmor::db
