#pragma once
// Reading command arguments from parsed JSON. On failure the error's message is
// the reader's message ("invalid type: …, expected …", "missing field `…`", …)
// without any position; the dispatcher wraps it with the argument and command.
#include <nlohmann/json.hpp>

#include "records/records.h"
#include "records/value_description.h"
#include "util/result.h"

namespace pelmor::records {

// Defined for std::int64_t, bool, double, std::string, std::optional<std::int64_t>,
// std::vector<std::string>, std::vector<std::int64_t>, SpanInput, Entry, Project, Invoice, and std::vector of
// SpanInput, Entry, Project and Invoice.
//
// A record is read from an object (members visited in ascending key order,
// unknown keys skipped, then the first missing required field reported) or from
// an array of its fields by position.
template <class T>
Result<T> read(const nlohmann::json& value);

}  // namespace pelmor::records
