#pragma once
#include "commands/command_table.h"

namespace pelmor::commands {

// Fills the table with every command of the application.
void register_all_commands(CommandTable& table);

}  // namespace pelmor::commands
