#pragma once
// The two steps every store command repeats: preparing a fixed statement with
// its parameters bound to ?1, ?2 … in order, and reading a row's columns 0, 1 …
// into a record's fields with the strict getter each field's type calls for.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/sqlite.h"
#include "records/record_fields.h"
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

// One column into one field, with the strict getter the field's type calls for.
inline Result<void> read_column(const db::Statement& row, int column, std::string_view name,
                                std::optional<std::int64_t>& out) {
  if (name == "id") {  // a stored row always has its id
    auto id = row.get_int64(column);
    if (!id) return id.error();
    out = *id;
    return {};
  }
  auto value = row.get_opt_int64(column);  // other optional integers may be NULL
  if (!value) return value.error();
  out = *value;
  return {};
}

// A list of text is kept as the JSON text of an array of strings; a text that
// is not exactly such an array reads as the empty list, never as a failure.
inline Result<void> read_column(const db::Statement& row, int column, std::string_view,
                                std::vector<std::string>& out) {
  auto text = row.get_text(column);
  if (!text) return text.error();
  out.clear();
  auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return {};
  for (const auto& item : parsed) {
    if (!item.is_string()) {
      out.clear();
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return {};
}

template <class T>
Result<T> get(const db::Statement& s, int c) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return s.get_int64(c);
  } else if constexpr (std::is_same_v<T, bool>) {
    return s.get_bool(c);
  } else if constexpr (std::is_same_v<T, double>) {
    return s.get_double(c);
  } else {
    static_assert(std::is_same_v<T, std::string>, "no strict column read for this field type");
    return s.get_text(c);
  }
}

template <class T>
Result<void> read_column(const db::Statement& row, int column, std::string_view, T& out) {
  auto value = get<T>(row, column);
  if (!value) return value.error();
  out = std::move(*value);
  return {};
}

}  // namespace detail

// The current row as a record whose fields are the selected columns in
// declaration order; the first value of the wrong kind fails with its
// typed-column error.
template <class R>
Result<R> read_record(const db::Statement& row) {
  R record;
  Result<void> read;
  records::fields::for_each<R>([&](const auto& field, std::size_t index) {
    if (read) read = detail::read_column(row, static_cast<int>(index), field.name, record.*field.member);
  });
  if (!read) return read.error();
  return record;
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
