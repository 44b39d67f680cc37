// app:version → the build-time version text.
// app:data_painted → null; the page painted its first day data, which the shell
//   logs once per page with the time since start (or since the show that made it).
#include <string>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/components/components.h"
#include "shell/web_view.h"

namespace pelmor::shell {

void register_app_info(ComponentTable& table, App& app) {
  table.add("app:version", [](const Json&, ComponentReply reply) { reply(Json(std::string(config::version()))); });
  table.add("app:data_painted", [&app](const Json&, ComponentReply reply) {
    if (app.view_keeper) app.view_keeper->data_painted();
    reply(Json());
  });
}

}  // namespace pelmor::shell
