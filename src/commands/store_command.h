#pragma once
// A store command from a plain function over the connection:
//
//   table.add("delete_entry", store_command<std::int64_t>({"id"}, delete_entry));
//
// reads the arguments under the given keys in order (the first that fails is the
// reply and nothing runs), then calls fn(conn, args…) with the connection locked
// for the whole call, and writes its result: nothing as null, an id as a
// number, records as their JSON forms. A database error is the reply's text.
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "records/json_writer.h"
#include "state/app_state.h"

namespace pelmor::commands {

inline Result<Value> reply_of(const Result<void>& r) {
  if (!r) return r.error();
  return Value();
}

inline Result<Value> reply_of(const Result<std::int64_t>& r) {
  if (!r) return r.error();
  return Value(*r);
}

template <class T>
Result<Value> reply_of(const Result<std::vector<T>>& r) {
  if (!r) return r.error();
  return records::to_json(*r);
}

template <class... A, class Fn>
CommandTable::Handler store_command(std::array<const char*, sizeof...(A)> keys, Fn fn) {
  return [keys, fn](Call& call) -> Result<Value> {
    std::tuple<std::optional<A>...> args;
    std::optional<Error> failed;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      [[maybe_unused]] auto read = [&](auto& slot, const char* key) {
        if (failed) return;
        using T = typename std::remove_reference_t<decltype(slot)>::value_type;
        auto value = call.arg<T>(key);
        if (value) {
          slot = std::move(*value);
        } else {
          failed = value.error();
        }
      };
      (read(std::get<I>(args), keys[I]), ...);
    }(std::index_sequence_for<A...>{});
    if (failed) return *failed;
    auto conn = call.state().conn.lock();
    return std::apply([&](auto&... a) { return reply_of(fn(*conn, std::move(*a)...)); }, args);
  };
}

}  // namespace pelmor::commands
