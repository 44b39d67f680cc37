/*
 * Checks a requested operation name against the set fixed at construction, by exact match; the
 * set's transparent comparator lets a string_view be looked up without building a string.
 */
#include "shell/policy/capabilities.h"

namespace pelmor::shell {

bool is_component_operation(std::string_view name) { return name.find(':') != std::string_view::npos; }

Capabilities::Capabilities(std::span<const std::string_view> granted) : granted_(granted.begin(), granted.end()) {}

Result<void> Capabilities::check(std::string_view operation) const {
  if (granted_.contains(operation)) return {};
  return make_error("operation not allowed: " + std::string(operation));
}

}  // namespace pelmor::shell
