#pragma once
#include "commands/command_table.h"

namespace pelmor::commands {

// tracking_status, set_paused, screen_permission, request_screen_permission.
void register_status_commands(CommandTable& table);

}  // namespace pelmor::commands
