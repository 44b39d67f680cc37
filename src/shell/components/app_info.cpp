// app:version → the build-time version text.
#include <string>

#include "config/app_config.h"
#include "shell/components/components.h"

namespace pelmor::shell {

void register_app_info(ComponentTable& table, App&) {
  table.add("app:version", [](const Json&, ComponentReply reply) { reply(Json(std::string(config::version()))); });
}

}  // namespace pelmor::shell
