#pragma once
// SQL texts joined at compile time. Texts that must agree word for word (the
// WHERE of a partial index and the queries that read the index) share the piece
// rather than repeat it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelmor::db {

template <std::size_t N>
struct SqlText {
  char chars[N + 1] = {};  // ends in a NUL, like the literals it is made of

  constexpr SqlText() = default;
  consteval SqlText(const char (&text)[N + 1]) { std::copy_n(text, N + 1, chars); }
  constexpr operator std::string_view() const { return {chars, N}; }
};
template <std::size_t M>
SqlText(const char (&)[M]) -> SqlText<M - 1>;

template <std::size_t... N>
consteval SqlText<(N + ...)> join(const SqlText<N>&... parts) {
  SqlText<(N + ...)> out;
  char* at = out.chars;
  ((at = std::copy_n(parts.chars, N, at)), ...);
  return out;
}

// The digits of a constant that is not negative.
template <std::int64_t Value>
  requires(Value >= 0)
consteval auto decimal() {
  constexpr std::size_t digits = [] {
    std::size_t count = 1;
    for (std::int64_t v = Value; v >= 10; v /= 10) ++count;
    return count;
  }();
  SqlText<digits> out;
  std::int64_t v = Value;
  for (std::size_t i = digits; i-- > 0; v /= 10) out.chars[i] = static_cast<char>('0' + v % 10);
  return out;
}

}  // namespace pelmor::db
