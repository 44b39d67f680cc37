#pragma once
// How the reader's messages describe the value they found.
#include <nlohmann/json.hpp>
#include <string>

namespace pelmor::records {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence" or "map".
//
// A float is written in plain decimal (never with an exponent) from the digits
// of its shortest round-trip form, padded with zeros, with ".0" when whole:
// 1e3 is "1000.0", 2^64 is "18446744073709552000.0", 1e-7 is "0.0000001".
// A string is double-quoted with the quote, the backslash, \t \r \n \0 escaped
// and every other control, separator or format character as \u{hex}.
std::string describe(const nlohmann::json& value);

}  // namespace pelmor::records
