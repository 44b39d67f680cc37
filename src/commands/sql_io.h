#pragma once
// The two steps every store command repeats: preparing a fixed statement with
// its parameters bound to ?1, ?2 … in order, and reading a row's columns 0, 1 …
// into fields with the strict getter their type calls for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "util/result.h"

namespace pelmor::commands {

// Binds params to ?1, ?2 … in order, stopping at the first failure.
template <class... P>
Result<void> bind_all(db::Statement& stmt, const P&... params) {
  int index = 0;
  Result<void> bound;
  ((bound ? (bound = stmt.bind(++index, params), 0) : 0), ...);
  return bound;
}

// The statement, ready to step, or the first prepare or bind error.
template <class... P>
Result<db::Statement> prepare_bound(db::Connection& conn, std::string_view sql, const P&... params) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  if (auto bound = bind_all(*stmt, params...); !bound) return bound.error();
  return stmt;
}

// Prepares, binds and runs a statement that returns no rows.
template <class... P>
Result<void> run_sql(db::Connection& conn, std::string_view sql, const P&... params) {
  auto stmt = prepare_bound(conn, sql, params...);
  if (!stmt) return stmt.error();
  return stmt->run();
}

namespace detail {
inline Result<std::int64_t> get(const db::Statement& s, int c, std::int64_t*) { return s.get_int64(c); }
inline Result<std::optional<std::int64_t>> get(const db::Statement& s, int c,
                                               std::optional<std::int64_t>*) {
  return s.get_opt_int64(c);
}
inline Result<bool> get(const db::Statement& s, int c, bool*) { return s.get_bool(c); }
inline Result<double> get(const db::Statement& s, int c, double*) { return s.get_double(c); }
inline Result<std::string> get(const db::Statement& s, int c, std::string*) { return s.get_text(c); }
}  // namespace detail

// Reads columns 0 … n-1 of the current row into out…, stopping at the first
// value of the wrong kind (its typed-column error is returned).
template <class... T>
Result<void> read_row(const db::Statement& row, T&... out) {
  int column = 0;
  Result<void> read;
  auto one = [&](auto& field) {
    if (!read) return;
    auto value = detail::get(row, column++, &field);
    if (!value) {
      read = value.error();
      return;
    }
    field = std::move(*value);
  };
  (one(out), ...);
  return read;
}

// Steps through every row, mapping each with map(row) -> Result<T>; the first
// failure drops the rows collected so far and is returned.
template <class T, class Map>
Result<std::vector<T>> collect_rows(db::Statement& stmt, Map map) {
  std::vector<T> out;
  for (;;) {
    auto more = stmt.step();
    if (!more) return more.error();
    if (!*more) return out;
    auto item = map(stmt);
    if (!item) return item.error();
    out.push_back(std::move(*item));
  }
}

}  // namespace pelmor::commands
