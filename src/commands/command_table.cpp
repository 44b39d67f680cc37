/*
 * Keeps the command table. Every command is stored as an asynchronous handler keyed by name; a
 * synchronous one is wrapped so its return value goes straight to the Responder.
 */
#include "commands/command_table.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pelmor::commands {

void CommandTable::add(std::string name, Handler handler) {
  add_async(std::move(name), [handler = std::move(handler)](Call& call, Responder respond) {
    // The wrapper answers before it returns, so the slot is settled by the time the Responder copy
    // is dropped.
    respond(handler(call));
  });
}

void CommandTable::add_async(std::string name, AsyncHandler handler) {
  auto [it, inserted] = commands_.emplace(std::move(name), std::move(handler));
  if (!inserted) {
    std::fprintf(stderr, "pelmor: command %s registered twice\n", it->first.c_str());
    std::abort();
  }
}

const CommandTable::AsyncHandler* CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  // Names come out sorted, because the map's keys are ordered.
  for (const auto& [name, handler] : commands_) out.push_back(name);
  return out;
}

}  // namespace pelmor::commands
