#pragma once
#include "commands/command_table.h"

namespace pelmor::commands {

// autostart_enabled → boolean; set_autostart {enabled} → null.
void register_autostart_commands(CommandTable& table);

}  // namespace pelmor::commands
