/*
 * Turns each record into an ordered JSON object by walking its field description, so keys come out
 * in description order and each member goes through the matching value_of overload; every public
 * to_json overload forwards to the one write template.
 */
#include "records/json_writer.h"

#include <optional>
#include <string>

#include "records/record_fields.h"

namespace pelmor::records {
namespace {

// An empty optional becomes JSON null rather than a missing key; these non-template overloads win
// over the template for exact matches.
OrderedJson value_of(const std::optional<std::int64_t>& v) { return v ? OrderedJson(*v) : OrderedJson(nullptr); }
OrderedJson value_of(const std::vector<std::string>& v) { return OrderedJson(v); }
template <class T>
OrderedJson value_of(const T& v) {
  return OrderedJson(v);
}

template <class R>
OrderedJson write(const R& record) {
  OrderedJson out = OrderedJson::object();
  fields::for_each<R>([&](const auto& field, std::size_t) {
    out[std::string(field.name)] = value_of(record.*field.member);
  });
  return out;
}

}  // namespace

OrderedJson to_json(const Span& span) { return write(span); }
OrderedJson to_json(const Entry& entry) { return write(entry); }
OrderedJson to_json(const Project& project) { return write(project); }
OrderedJson to_json(const Invoice& invoice) { return write(invoice); }
OrderedJson to_json(const TrackingStatus& status) { return write(status); }

}  // namespace pelmor::records
