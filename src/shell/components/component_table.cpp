/*
 * Keeps the component handlers by name and provides the argument readers they share. Each reader
 * looks up a key in the args object and checks its JSON type. Every failure uses one error text
 * naming the key and the command. envelope_text turns a handler's result into the reply text the
 * page parses.
 */
#include "shell/components/component_table.h"

namespace pelmor::shell {
namespace {

Error invalid(std::string_view op, std::string_view key, std::string_view why) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(op) + "`: " +
                    std::string(why));
}

// The member, or the missing-key error.
Result<const Json*> member(const Json& args, std::string_view op, std::string_view key) {
  if (args.is_object()) {
    // When args is not an object, such as an array or null, the key is reported as missing rather
    // than as the wrong type.
    if (auto it = args.find(key); it != args.end()) return &*it;
  }
  return invalid(op, key, "command " + std::string(op) + " missing required key " + std::string(key));
}

}  // namespace

// Adding a name again replaces its earlier handler.
void ComponentTable::add(std::string name, ComponentHandler handler) { handlers_[std::move(name)] = std::move(handler); }

const ComponentHandler* ComponentTable::find(std::string_view name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

Result<std::string> read_text(const Json& args, std::string_view op, std::string_view key) {
  auto value = member(args, op, key);
  if (!value) return value.error();
  if (!(*value)->is_string()) return invalid(op, key, "expected a string");
  return (*value)->get<std::string>();
}

Result<double> read_number(const Json& args, std::string_view op, std::string_view key) {
  auto value = member(args, op, key);
  if (!value) return value.error();
  if (!(*value)->is_number()) return invalid(op, key, "expected a number");
  return (*value)->get<double>();
}

Result<bool> read_bool(const Json& args, std::string_view op, std::string_view key) {
  auto value = member(args, op, key);
  if (!value) return value.error();
  if (!(*value)->is_boolean()) return invalid(op, key, "expected a boolean");
  return (*value)->get<bool>();
}

Result<std::uint64_t> read_id(const Json& args, std::string_view op, std::string_view key) {
  auto value = member(args, op, key);
  if (!value) return value.error();
  const Json& v = **value;
  // Accepts unsigned numbers and signed ones of zero or more. A float such as 3.0 is refused, as
  // is -1.
  bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (!whole) return invalid(op, key, "expected a non-negative integer");
  return (*value)->get<std::uint64_t>();
}

std::string envelope_text(const Result<Json>& reply) {
  // The ASCII-only dump with replacement keeps the reply text valid even when a message holds
  // invalid UTF-8.
  Json out = reply ? Json{{"ok", reply.value()}} : Json{{"err", reply.error().message}};
  return out.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace pelmor::shell
