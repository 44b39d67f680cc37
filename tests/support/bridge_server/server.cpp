#include "bridge_server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace pelmor::bridge {
namespace {

// An idle keep-alive connection is dropped after this long.
constexpr int kIdleSeconds = 30;

Error os_error(const char* what) {
  return make_error(std::string(what) + ": " + std::strerror(errno));
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE. A
    // return of 0 is also treated as failure, so the loop cannot spin.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void serve_connection(int fd, const Handler& handler) {
  timeval tv{kIdleSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string buffer;
  char chunk[64 * 1024];
  for (;;) {
    // Parsing before each read means bytes left over after one request, such as a second request
    // already received, are answered without waiting for more data.
    auto outcome = parse_request(buffer);
    if (auto* parsed = std::get_if<Parsed>(&outcome)) {
      // Whether to keep the connection is read from the request before the handler runs and before
      // its bytes are erased.
      const bool keep = parsed->request.keep_alive();
      HttpResponse response = handler(parsed->request);
      buffer.erase(0, parsed->consumed);
      if (!send_all(fd, format_response(response, keep)) || !keep) break;
      continue;
    }
    if (auto* bad = std::get_if<BadRequest>(&outcome)) {
      HttpResponse response{bad->status, {{"Content-Type", "text/plain"}}, bad->reason};
      // A bad request always ends the connection, with its reason sent as plain text.
      send_all(fd, format_response(response, false));
      break;
    }
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // Because of SO_RCVTIMEO, recv fails after 30 idle seconds and the loop ends here.
    if (n <= 0) break;  // closed, failed or idle too long
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace

Result<Server> Server::listen(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return os_error("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 64) != 0) {
    Error e = os_error("listen on 127.0.0.1");
    ::close(fd);
    return e;
  }
  socklen_t len = sizeof addr;
  // With port 0 the kernel chooses the port, and getsockname reads it back so that port() reports
  // the real one.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    Error e = os_error("getsockname");
    ::close(fd);
    return e;
  }
  return Server(fd, ntohs(addr.sin_port));
}

// The moved-from server is left holding -1, so only one destructor closes the socket.
Server::Server(Server&& other) noexcept : fd_(other.fd_), port_(other.port_) { other.fd_ = -1; }

Server::~Server() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> Server::serve(Handler handler) {
  auto shared = std::make_shared<Handler>(std::move(handler));
  for (;;) {
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: let open connections finish before trying again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return os_error("accept");
    }
    // Each detached thread holds its own copy of the shared pointer, so the handler stays alive
    // even if serve returns on an accept error while connections are still open.
    std::thread([client, shared] { serve_connection(client, *shared); }).detach();
  }
}

}  // namespace pelmor::bridge
