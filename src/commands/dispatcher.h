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

#include "commands/errors.h"
#include "util/result.h"

namespace pelmor::commands {

// Arguments as parsed from the message (objects keep their keys sorted).
using Json = nlohmann::json;
// Results keep their members in the order the command wrote them, which for a
// record is its declaration order. A command that returns nothing gives null.
using Value = nlohmann::ordered_json;

// Raw bytes as a message's arguments (the interface never sends them).
struct Bytes {
  std::string data;
};
using Args = std::variant<Json, Bytes>;

// Receives the one reply of a command. Synchronous commands call it before
// invoke() returns; an asynchronous one calls it later from its own thread, so a
// Reply that must run on a particular thread (the shell's main loop) hops there
// itself.
using Reply = std::function<void(Result<Value>)>;

struct Services;
class CommandTable;

class Dispatcher {
 public:
  // The table of every registered command (command_list.cpp).
  explicit Dispatcher(Services& services);
  // A table of one's own, for tests of the dispatching itself.
  Dispatcher(Services& services, std::unique_ptr<CommandTable> table);
  ~Dispatcher();

  // Runs the named command. Returns false, without calling reply, when the name
  // is not in the table; the caller then answers not_found_text(name).
  bool invoke(std::string_view name, const Args& args, Reply reply);

  // invoke() that always settles: an unknown name is answered with
  // not_found_text(name).
  void dispatch(std::string_view name, const Args& args, Reply reply);

 private:
  Services& services_;
  std::unique_ptr<CommandTable> table_;
};

// The wire form of one reply: {"ok":value} or {"err":"text"}, compact; text that
// is not valid UTF-8 is repaired rather than thrown on.
std::string envelope(const Result<Value>& reply);

}  // namespace pelmor::commands
