#pragma once
// A loopback-only HTTP listener: each connection is served on a thread of its
// own (so a command that replies later never stalls the others), requests on
// one connection one after another.
#include <cstdint>
#include <functional>

#include "bridge_server/http.h"
#include "util/result.h"

namespace pelmor::bridge {

using Handler = std::function<HttpResponse(const HttpRequest&)>;

class Server {
 public:
  // Binds 127.0.0.1:port (0: any free port) and listens.
  static Result<Server> listen(std::uint16_t port);
  Server(Server&&) noexcept;
  Server& operator=(Server&&) = delete;
  ~Server();

  std::uint16_t port() const { return port_; }

  // Accepts connections until the process ends; returns only on an accept
  // failure other than an interruption.
  Result<void> serve(Handler handler);

 private:
  Server(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace pelmor::bridge
