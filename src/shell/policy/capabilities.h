#pragma once
// The capability check: which shell component operations the page may call.
// The application's own commands are not governed by it.
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::shell {

// A component operation is a name with a colon ("clipboard:write_text").
bool is_component_operation(std::string_view name);

class Capabilities {
 public:
  explicit Capabilities(std::span<const std::string_view> granted);

  // Nothing when granted; else "operation not allowed: " + name.
  Result<void> check(std::string_view operation) const;

 private:
  std::set<std::string, std::less<>> granted_;
};

}  // namespace pelmor::shell
