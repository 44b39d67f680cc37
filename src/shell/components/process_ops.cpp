// process:restart: ends the main loop with a code, then the program execs itself
// again (see run). A program that cannot be started is refused first, and the
// application goes on. Ending the process is not offered.
#include "shell/app.h"
#include "shell/components/components.h"
#include "shell/restart.h"

namespace pelmor::shell {

void register_process(ComponentTable& table, App& app) {
  table.add("process:restart", [&app](const Json&, ComponentReply reply) {
    if (auto target = restart_target(); !target) return reply(target.error());
    reply(Json(nullptr));
    app.restart = true;
    exit_app(app, 0);
  });
}

}  // namespace pelmor::shell
