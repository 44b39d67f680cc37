// The one place where the command table is put together: one register_…()
// call per command file.
#include "commands/command_list.h"

#include "commands/settings_commands.h"
#include "commands/status_commands.h"

namespace pelmor::commands {

void register_all_commands(CommandTable& table) {
  register_status_commands(table);
  register_settings_commands(table);
}

}  // namespace pelmor::commands
