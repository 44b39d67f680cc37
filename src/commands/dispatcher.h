#pragma once
// The command dispatcher: a command name and its arguments in, exactly one reply
// out (a JSON value or an error text). Plain C++; the shell and bridge-server
// call it the same way.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.h"

namespace pelmor::commands {

using Json = nlohmann::json;

// Raw bytes as a message's arguments (the interface never sends them).
struct Bytes {
  std::string data;
};
using Args = std::variant<Json, Bytes>;

// Receives the one reply of a command; for an asynchronous command it is called
// later, on the thread the dispatcher's Services name for completions.
using Reply = std::function<void(Result<Json>)>;

struct Services;
class CommandTable;

class Dispatcher {
 public:
  explicit Dispatcher(Services& services);
  ~Dispatcher();

  // Runs the named command. Returns false, without calling reply, when the name
  // is not in the table; the caller then answers not_found_text(name).
  bool invoke(std::string_view name, const Args& args, Reply reply);

 private:
  Services& services_;
  std::unique_ptr<CommandTable> table_;
};

// "Command {name} not found"
std::string not_found_text(std::string_view name);

}  // namespace pelmor::commands
