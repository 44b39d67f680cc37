#pragma once
#include "commands/command_table.h"

namespace pelmor::commands {

// oauth_begin, oauth_wait (asynchronous), oauth_cancel.
void register_oauth_commands(CommandTable& table);

}  // namespace pelmor::commands
