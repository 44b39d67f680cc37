/*
 * Two commands over the platform login item: one reports whether the application starts at login,
 * the other switches that on or off, passing any platform failure straight through as the reply.
 */
#include "commands/autostart_commands.h"

#include "platform/login_item.h"

namespace pelmor::commands {
namespace {

Result<Value> autostart_enabled(Call& call) {
  auto enabled = call.login_item().is_enabled();
  if (!enabled) return enabled.error();
  return Value(*enabled);
}

Result<Value> set_autostart(Call& call) {
  auto enabled = call.arg<bool>("enabled");
  if (!enabled) return enabled.error();
  auto& item = call.login_item();
  // The argument picks which of the two item calls runs; that call's result alone decides success.
  auto done = *enabled ? item.enable() : item.disable();
  if (!done) return done.error();
  return Value();
}

}  // namespace

void register_autostart_commands(CommandTable& table) {
  table.add("autostart_enabled", autostart_enabled);
  table.add("set_autostart", set_autostart);
}

}  // namespace pelmor::commands
