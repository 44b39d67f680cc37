#pragma once
// The table of commands by name. A command file registers its commands with one
// function, e.g.
//
//   void register_span_commands(CommandTable& table) {
//     table.add("get_spans", [](Call& call) -> Result<Value> {
//       auto start = call.arg<std::int64_t>("startTs");
//       if (!start) return start.error();
//       …
//       return records::to_json(spans);
//     });
//   }
//
// and that function is called from command_list.cpp. Arguments are read in the
// order the command lists them; the first that fails is the reply.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"

namespace pelmor::commands {

class CommandTable {
 public:
  // Runs to completion and returns the reply.
  using Handler = std::function<Result<Value>(Call&)>;
  // Reads its arguments, then answers through the Responder whenever it is done.
  using AsyncHandler = std::function<void(Call&, Responder)>;

  // A name registered twice is a programming error and ends the process.
  void add(std::string name, Handler handler);
  void add_async(std::string name, AsyncHandler handler);

  // Exact, case-sensitive match; nullptr when the name is not in the table.
  const AsyncHandler* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, AsyncHandler, std::less<>> commands_;
};

}  // namespace pelmor::commands
