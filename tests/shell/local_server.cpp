#include "local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace pelmor::testing {
namespace {

// Reads until the head and Content-Length bytes of body have arrived, or until a 5 s poll times
// out or the peer closes or fails. Example: the blank line is at 100 and Content-Length is 10, so
// it stops once 114 bytes are in.
ReceivedRequest read_request(int fd) {
  std::string data;
  char buf[4096];
  std::size_t head_end = std::string::npos;
  std::size_t length = 0;
  while (true) {
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        auto at = data.find("Content-Length: ");
        // The header name must match case and spacing exactly; 16 is the length of
        // "Content-Length: ". If the header is missing, the body length stays 0.
        if (at != std::string::npos && at < head_end) length = std::strtoul(data.c_str() + at + 16, nullptr, 10);
      }
    }
    if (head_end != std::string::npos && data.size() >= head_end + 4 + length) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  // With no blank line ever seen, everything read counts as head and the body is empty.
  if (head_end == std::string::npos) return {data, ""};
  return {data.substr(0, head_end), data.substr(head_end + 4, length)};
}

}  // namespace

LocalServer::LocalServer(int port, Handler handler) : handler_(std::move(handler)) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  // SO_REUSEADDR lets a fixed port be bound again right after an earlier server closed it.
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
    ::close(fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  // With port 0 the kernel picked the port, so getsockname reads it back into port_.
  socklen_t length = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LocalServer::~LocalServer() {
  // serve() sees the flag within one 50 ms poll, but a client still being read can hold join for
  // up to 5 s per poll in read_request.
  stopping_ = true;
  thread_.join();
  ::close(fd_);
}

std::vector<ReceivedRequest> LocalServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalServer::serve() {
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout or error only loops back, so stopping_ is checked again.
    if (poll(&p, 1, 50) <= 0) continue;
    int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) continue;
    // Counted before reading, so a client that connects and sends nothing still shows in
    // connections().
    ++connections_;
    auto request = read_request(client);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    // Returns true only if one send call wrote every byte; MSG_NOSIGNAL turns a closed peer into
    // an error instead of SIGPIPE.
    auto send = [client](const std::string& bytes) {
      return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    if (handler_) handler_(request, send);
    ::close(client);
  }
}

}  // namespace pelmor::testing
