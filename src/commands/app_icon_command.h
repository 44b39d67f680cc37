#pragma once
// The command `app_icon`: an application's icon as Base64 PNG, or null.
#include <string_view>

#include "commands/command_table.h"

namespace pelmor::commands {

// Whether name can stand as one file name: not empty, no "/" or NUL, and not
// "." or "..". Icon look-up uses the name in paths, so others are refused.
bool is_plain_file_name(std::string_view name);

void register_app_icon_command(CommandTable& table);

}  // namespace pelmor::commands
