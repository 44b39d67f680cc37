/*
 * Builds one user script defining the frozen window.__PELMOR_BUILD__ object from the build
 * configuration and the optional origins. An empty origin or an empty test list leaves its key
 * out.
 */
#include "shell/build_values_script.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_config.h"

namespace pelmor::shell {

std::string build_values_script(std::string_view google_origin, std::string_view model_origin) {
  nlohmann::json values = {{"googleClientId", std::string(config::google_client_id())},
                           {"googleClientSecret", std::string(config::google_client_secret())}};
  if (!google_origin.empty()) values["googleOrigin"] = std::string(google_origin);
  if (!model_origin.empty()) values["modelOrigin"] = std::string(model_origin);
  auto test_origins = config::test_origins();
  if (!test_origins.empty()) {
    values["testOrigins"] = std::vector<std::string>(test_origins.begin(), test_origins.end());
  }
  // A JSON text is a valid script expression; ASCII-only keeps it so in any engine.
  std::string literal = values.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // The property descriptor has no writable or configurable flag, so the page cannot replace the
  // object.
  return "Object.defineProperty(window,\"__PELMOR_BUILD__\",{value:Object.freeze(" + literal + ")});";
}

}  // namespace pelmor::shell
