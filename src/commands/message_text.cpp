#include "commands/message_text.h"

#include <optional>

#include "commands/message_depth.h"

namespace pelmor::commands {
namespace {

// The four hex digits at json[at..at+4), when they are that.
std::optional<unsigned> hex4(std::string_view json, std::size_t at) {
  if (at + 4 > json.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = json[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// The code unit of a "\uXXXX" escape at json[at], when one stands there.
std::optional<unsigned> unit_at(std::string_view json, std::size_t at) {
  if (at + 1 >= json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
  return hex4(json, at + 2);
}

bool is_high(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

constexpr std::size_t kEscape = 6;  // "\uXXXX"

}  // namespace

std::string with_lone_surrogates_replaced(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool in_string = false;
  std::size_t i = 0;
  while (i < json.size()) {
    const char c = json[i];
    if (!in_string || c != '\\') {
      if (c == '"') in_string = !in_string;
      out += c;
      ++i;
      continue;
    }
    const auto unit = unit_at(json, i);
    if (!unit || !(is_high(*unit) || is_low(*unit))) {
      // Any other escape: its second character can never end the string.
      out.append(json.substr(i, 2));
      i += 2;
      continue;
    }
    const auto next = is_high(*unit) ? unit_at(json, i + kEscape) : std::nullopt;
    if (next && is_low(*next)) {
      out.append(json.substr(i, 2 * kEscape));
      i += 2 * kEscape;
    } else {
      out += "\\ufffd";
      i += kEscape;
    }
  }
  return out;
}

Result<Json> parse_message(std::string_view text) {
  // Before parsing: deeper JSON would overflow the stack where it is copied.
  if (!nesting_within(text)) return make_error(std::string(too_deep_text));
  return Json::parse(with_lone_surrogates_replaced(text), nullptr, /*allow_exceptions=*/false);
}

}  // namespace pelmor::commands
