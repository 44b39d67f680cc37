#pragma once
// The shell's component operations ("clipboard:write_text", …): one table, each
// entry a handler that settles exactly once through its reply, on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::shell {

using Json = nlohmann::json;
using ComponentReply = std::function<void(Result<Json>)>;
using ComponentHandler = std::function<void(const Json& args, ComponentReply reply)>;

class ComponentTable {
 public:
  void add(std::string name, ComponentHandler handler);
  const ComponentHandler* find(std::string_view name) const;

 private:
  std::map<std::string, ComponentHandler, std::less<>> handlers_;
};

// Argument readers. Errors read "invalid args `key` for command `op`: …", a
// missing key giving "command op missing required key key".
Result<std::string> read_text(const Json& args, std::string_view op, std::string_view key);
Result<double> read_number(const Json& args, std::string_view op, std::string_view key);
Result<bool> read_bool(const Json& args, std::string_view op, std::string_view key);
Result<std::uint64_t> read_id(const Json& args, std::string_view op, std::string_view key);

// The wire form of a reply: {"ok":value} or {"err":"text"}; invalid UTF-8 is
// replaced, never thrown on.
std::string envelope_text(const Result<Json>& reply);

}  // namespace pelmor::shell
