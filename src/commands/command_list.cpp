// The one place where the command table is put together: one register_…()
// call per command file.
#include "commands/command_list.h"

#include "commands/analysis_commands.h"
#include "commands/app_icon_command.h"
#include "commands/autostart_commands.h"
#include "commands/entry_commands.h"
#include "commands/invoice_commands.h"
#include "commands/oauth_commands.h"
#include "commands/project_commands.h"
#include "commands/save_pdf.h"
#include "commands/settings_commands.h"
#include "commands/span_commands.h"
#include "commands/status_commands.h"
#include "commands/suggestion_commands.h"

namespace pelmor::commands {

// The order here is only the order of registration; CommandTable keeps its commands in a sorted
// map, so names() does not follow it. Each register function adds its own names, and a name added
// by two different files ends the process in add_async when the table is built.
void register_all_commands(CommandTable& table) {
  register_status_commands(table);
  register_settings_commands(table);
  register_app_icon_command(table);
  register_span_commands(table);
  register_project_commands(table);
  register_suggestion_commands(table);
  register_analysis_commands(table);
  register_entry_commands(table);
  register_invoice_commands(table);
  register_save_pdf_command(table);
  register_autostart_commands(table);
  register_oauth_commands(table);
}

}  // namespace pelmor::commands
