#include "commands/app_icon_command.h"

#include <string>

#include "platform/app_icon_source.h"

namespace pelmor::commands {
namespace {

// Never an error once the argument is read: every problem answers null.
Result<Value> app_icon(Call& call) {
  auto name = call.arg<std::string>("appName");
  if (!name) return name.error();
  if (!is_plain_file_name(*name)) return Value();
  auto icon = call.app_icons().find_icon(*name);
  return icon ? Value(std::move(*icon)) : Value();
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void register_app_icon_command(CommandTable& table) { table.add("app_icon", app_icon); }

}  // namespace pelmor::commands
