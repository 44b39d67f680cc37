#pragma once
// bridge-server's routes, over the real dispatcher:
//   POST /invoke                    {"cmd": name, "args": value} -> {"ok": v} | {"err": text}
//   POST /test/register-save-path   {"path": text}               -> {"ok": null}
//   OPTIONS *                       CORS preflight
// Every request but a CORS preflight (which runs nothing) carries the run's
// token in the X-Bridge-Token header: the port is open to every local user,
// and the core behind it writes files as whoever runs the tests. Browsers may
// call from a loopback origin (http://127.0.0.1:*, http://localhost:*) or from
// an origin named on the command line; a request carrying any other Origin is
// refused, so a page elsewhere cannot drive the test database.
#include <mutex>
#include <string>
#include <vector>

#include "bridge_server/http.h"
#include "commands/dispatcher.h"
#include "commands/save_paths.h"

namespace pelmor::bridge {

class Routes {
 public:
  Routes(commands::Dispatcher& dispatcher, commands::SavePathRegistry& save_paths, std::string token,
         std::vector<std::string> extra_origins)
      : dispatcher_(dispatcher),
        save_paths_(save_paths),
        token_(std::move(token)),
        extra_origins_(std::move(extra_origins)) {}

  HttpResponse handle(const HttpRequest& request);

 private:
  bool origin_allowed(std::string_view origin) const;
  bool token_matches(const HttpRequest& request) const;
  HttpResponse invoke(const HttpRequest& request);
  HttpResponse register_save_path(const HttpRequest& request);

  commands::Dispatcher& dispatcher_;
  commands::SavePathRegistry& save_paths_;
  std::string token_;
  std::vector<std::string> extra_origins_;
  // The shell hands the dispatcher one message at a time; so does this server.
  std::mutex invoke_mutex_;
};

// The header that carries the run's token.
inline constexpr std::string_view kTokenHeader = "x-bridge-token";

// Whether origin is http://127.0.0.1, http://localhost or http://[::1], with or
// without a port.
bool is_loopback_origin(std::string_view origin);

}  // namespace pelmor::bridge
