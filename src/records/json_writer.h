#pragma once
// Writing records into command results. The objects keep the fields in
// declaration order (ordered_json); dump() gives the compact wire text, with
// floats in shortest round-trip form and non-finite floats as null.
#include <nlohmann/json.hpp>
#include <vector>

#include "records/records.h"

namespace pelmor::records {

using OrderedJson = nlohmann::ordered_json;

OrderedJson to_json(const Span& span);
OrderedJson to_json(const Entry& entry);
OrderedJson to_json(const Project& project);
OrderedJson to_json(const Invoice& invoice);
OrderedJson to_json(const TrackingStatus& status);

// A JSON array of the written records, in the given order.
template <class T>
OrderedJson to_json(const std::vector<T>& list) {
  OrderedJson out = OrderedJson::array();
  for (const T& item : list) out.push_back(to_json(item));
  return out;
}

}  // namespace pelmor::records
