#include "records/json_reader.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "records/record_fields.h"
#include "records/value_description.h"

namespace pelmor::records {
namespace {

using nlohmann::json;

// A failure is carried as its message; nothing means the value was read.
using Failure = std::optional<std::string>;

Failure invalid_type(const json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Failure invalid_value(const json& found, std::string_view expected) {
  return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

Failure invalid_length(std::size_t given, std::string_view expected) {
  return "invalid length " + std::to_string(given) + ", expected " + std::string(expected);
}

// ---- values ------------------------------------------------------------------

Failure read_into(const json& v, std::int64_t& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return {};
  }
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return invalid_value(v, "i64");
    }
    out = static_cast<std::int64_t>(u);
    return {};
  }
  return invalid_type(v, "i64");
}

Failure read_into(const json& v, std::optional<std::int64_t>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  std::int64_t n = 0;
  if (auto f = read_into(v, n)) return f;
  out = n;
  return {};
}

Failure read_into(const json& v, double& out) {
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.get<double>();
  return {};
}

Failure read_into(const json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return {};
}

Failure read_into(const json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_ref<const std::string&>();
  return {};
}

template <fields::Record R>
Failure read_into(const json& v, R& out);

template <class T>
Failure read_into(const json& v, std::vector<T>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  out.clear();
  out.reserve(v.size());
  for (const json& element : v) {
    T item{};
    if (auto f = read_into(element, item)) return f;
    out.push_back(std::move(item));
  }
  return {};
}

// ---- records -----------------------------------------------------------------

template <class R>
std::string struct_name() {
  return "struct " + std::string(fields::Describe<R>::name);
}

template <class R>
Failure read_object(const json& v, R& out) {
  bool seen[fields::count<R>] = {};
  for (auto it = v.begin(); it != v.end(); ++it) {
    Failure failure;
    fields::for_each<R>([&](const auto& field, std::size_t i) {
      if (field.name != it.key()) return;
      seen[i] = true;
      failure = read_into(it.value(), out.*field.member);
    });
    if (failure) return failure;
  }
  Failure missing;
  fields::for_each<R>([&](const auto& field, std::size_t i) {
    if (!missing && !seen[i] && !field.may_be_absent) {
      missing = "missing field `" + std::string(field.name) + "`";
    }
  });
  return missing;
}

// Fields by position; only a last field that may be absent may be left off.
template <class R>
Failure read_array(const json& v, R& out) {
  constexpr std::size_t n = fields::count<R>;
  const std::size_t given = v.size();
  Failure failure;
  fields::for_each<R>([&](const auto& field, std::size_t i) {
    if (failure) return;
    if (i < given) {
      failure = read_into(v[i], out.*field.member);
    } else if (i + 1 < n || !field.may_be_absent) {
      failure = invalid_length(given, struct_name<R>() + " with " + std::to_string(n) + " elements");
    }
  });
  if (failure) return failure;
  if (given > n) return invalid_length(given, "fewer elements in array");
  return {};
}

template <fields::Record R>
Failure read_into(const json& v, R& out) {
  if (v.is_object()) return read_object(v, out);
  if (v.is_array()) return read_array(v, out);
  return invalid_type(v, struct_name<R>());
}

}  // namespace

template <class T>
Result<T> read(const json& value) {
  T out{};
  if (auto failure = read_into(value, out)) return make_error(std::move(*failure));
  return out;
}

template Result<std::int64_t> read(const json&);
template Result<std::optional<std::int64_t>> read(const json&);
template Result<bool> read(const json&);
template Result<double> read(const json&);
template Result<std::string> read(const json&);
template Result<std::vector<std::string>> read(const json&);
template Result<std::vector<std::int64_t>> read(const json&);
template Result<SpanInput> read(const json&);
template Result<Entry> read(const json&);
template Result<Project> read(const json&);
template Result<Invoice> read(const json&);
template Result<std::vector<SpanInput>> read(const json&);
template Result<std::vector<Entry>> read(const json&);
template Result<std::vector<Project>> read(const json&);
template Result<std::vector<Invoice>> read(const json&);

}  // namespace pelmor::records
