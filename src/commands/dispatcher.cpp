/*
 * Looks up a command by name, runs it with a fresh Call and Responder, and formats replies for the
 * wire. The default table is built once per Dispatcher from every command file. The Call lives on
 * this stack frame, so a handler may read it only while it runs.
 */
#include "commands/dispatcher.h"

#include <utility>

#include "commands/command_list.h"
#include "commands/command_table.h"

namespace pelmor::commands {
namespace {

std::unique_ptr<CommandTable> full_table() {
  auto table = std::make_unique<CommandTable>();
  register_all_commands(*table);
  return table;
}

}  // namespace

Dispatcher::Dispatcher(Services& services) : Dispatcher(services, full_table()) {}

Dispatcher::Dispatcher(Services& services, std::unique_ptr<CommandTable> table)
    : services_(services), table_(std::move(table)) {}

Dispatcher::~Dispatcher() = default;

bool Dispatcher::invoke(std::string_view name, const Args& args, Reply reply) {
  const auto* handler = table_->find(name);
  if (handler == nullptr) return false;
  Call call(name, args, services_);
  (*handler)(call, Responder(std::string(name), std::move(reply)));
  return true;
}

void Dispatcher::dispatch(std::string_view name, const Args& args, Reply reply) {
  // invoke() leaves reply untouched when it returns false.
  if (!invoke(name, args, reply)) reply(make_error(not_found_text(name)));
}

std::string envelope(const Result<Value>& reply) {
  // Written around the value instead of copying a large result into a new object.
  const auto dump = [](const Value& v) {
    return v.dump(-1, ' ', false, Value::error_handler_t::replace);
  };
  if (reply.ok()) return "{\"ok\":" + dump(reply.value()) + "}";
  // The error text is dumped as a JSON value, so its quotes and control characters are escaped.
  return "{\"err\":" + dump(Value(reply.error().message)) + "}";
}

}  // namespace pelmor::commands
