// bridge-server: the real core behind HTTP on 127.0.0.1, for the interface's
// end-to-end tests. Usage:
//
//   bridge-server --db PATH [--port N] [--allow-origin ORIGIN]...
//
// Opens (creating) the database at PATH, listens on 127.0.0.1:N (0, the
// default: any free port), prints "PORT TOKEN" as its first line, and serves
// until it is ended. TOKEN is new on every run; every request must carry it in
// the X-Bridge-Token header (routes.h). The platform interfaces are in-memory fakes: secrets live in the
// process, screen access is granted, no application has an icon. Launch at login is the
// real autostart writer under this process's XDG_CONFIG_HOME.
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge_server/routes.h"
#include "bridge_server/server.h"
#include "commands/dispatcher.h"
#include "commands/services.h"
#include "db/db.h"
#include "platform/app_icon_source.h"
#include "platform/linux/xdg_autostart.h"
#include "state/app_state.h"
#include "support/fake_credential_store.h"
#include "support/fake_screen_access.h"
#include "util/file_size_limit.h"
#include "util/serial_worker.h"

namespace {

using namespace pelmor;

class NoIcons : public platform::AppIconSource {
 public:
  std::optional<std::string> find_icon(std::string_view) override { return std::nullopt; }
};

struct Options {
  std::string db_path;
  std::uint16_t port = 0;
  std::vector<std::string> allowed_origins;
};

// 128 random bits as 32 hexadecimal digits, or nothing when the system has
// no randomness to give.
std::optional<std::string> random_token() {
  unsigned char bytes[16];
  for (std::size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += digits[b >> 4];
    token += digits[b & 0xf];
  }
  return token;
}

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "bridge-server: " << why << "\n"
            << "usage: bridge-server --db PATH [--port N] [--allow-origin ORIGIN]...\n";
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (i + 1 >= argc) usage("missing value after " + std::string(flag));
    std::string value = argv[++i];
    if (flag == "--db") {
      o.db_path = value;
    } else if (flag == "--port") {
      char* end = nullptr;
      unsigned long n = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n > 65535) usage("bad port " + value);
      o.port = static_cast<std::uint16_t>(n);
    } else if (flag == "--allow-origin") {
      o.allowed_origins.push_back(value);
    } else {
      usage("unknown option " + std::string(flag));
    }
  }
  if (o.db_path.empty()) usage("--db is required");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  util::fail_writes_past_the_file_size_limit();
  const Options options = parse_options(argc, argv);

  auto conn = db::open(options.db_path);
  if (!conn) {
    std::cerr << "bridge-server: cannot open " << options.db_path << ": " << conn.error().message << "\n";
    return 1;
  }
  AppState state(std::move(*conn));
  testing::FakeCredentialStore credentials;
  util::SerialWorker credential_worker;
  testing::FakeScreenAccess screen;
  NoIcons icons;
  commands::SavePathRegistry save_paths;
  commands::Services services;
  services.state = &state;
  services.credentials = &credentials;
  services.credential_worker = &credential_worker;
  services.screen_access = &screen;
  services.app_icons = &icons;
  services.save_paths = &save_paths;
  auto autostart = platform::linux_impl::session_autostart();
  services.login_item = autostart.get();
  commands::Dispatcher dispatcher(services);
  const auto token = random_token();
  if (!token) {
    std::cerr << "bridge-server: no random token: " << std::strerror(errno) << "\n";
    return 1;
  }
  bridge::Routes routes(dispatcher, save_paths, *token, options.allowed_origins);

  auto server = bridge::Server::listen(options.port);
  if (!server) {
    std::cerr << "bridge-server: " << server.error().message << "\n";
    return 1;
  }
  // The first line is for whoever started us to read: where to call, and how.
  std::cout << server->port() << " " << *token << std::endl;
  auto served = server->serve([&routes](const bridge::HttpRequest& r) { return routes.handle(r); });
  if (!served) std::cerr << "bridge-server: " << served.error().message << "\n";
  return 1;
}
