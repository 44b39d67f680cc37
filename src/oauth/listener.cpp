#include "oauth/listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "oauth/redirect_answer.h"
#include "oauth/redirect_request.h"
#include "util/utf8.h"

namespace pelmor {

OAuthListener::~OAuthListener() {
  if (fd >= 0) ::close(fd);
}

}  // namespace pelmor

namespace pelmor::oauth {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMaxRequestBytes = 4096;

Error system_error() { return make_error(std::strerror(errno)); }

// One browser connection being read until its request line is complete.
struct Connection {
  int fd;
  Clock::time_point opened;
  std::string bytes;
  bool done = false;      // end of line, buffer full, end of stream or a read error
  bool has_line = false;  // the whole request line is in
};

// Sends the whole answer; a peer that went away, or one that will not take the
// bytes within a second, is given up silently (never a SIGPIPE).
void send_answer(int fd) {
  auto text = redirect_answer();
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

// Reads what has arrived; marks the connection done once the request line is in.
void read_some(Connection& c) {
  char buffer[kMaxRequestBytes];
  while (!c.done) {
    std::size_t room = kMaxRequestBytes - c.bytes.size();
    ssize_t n = ::recv(c.fd, buffer, room, 0);
    if (n > 0) {
      c.bytes.append(buffer, static_cast<std::size_t>(n));
      c.has_line = c.bytes.find('\n') != std::string::npos;
      if (c.has_line || c.bytes.size() >= kMaxRequestBytes) c.done = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      c.done = true;  // end of stream or an error: what came so far is the request
    }
  }
}

// Closes the connection; the request's verdict when it was a redirect. Only a
// whole request line is answered and read. One that never ended (out of time,
// too long, or the peer gave up) gets no page, so its browser is never told it
// is connected for a request that was not read, nor can a code come back cut.
std::optional<Result<std::string>> finish(Connection& c, const std::optional<std::string>& state) {
  if (!c.has_line) {
    ::close(c.fd);
    return std::nullopt;
  }
  send_answer(c.fd);
  ::close(c.fd);
  return read_redirect(util::to_valid_utf8(c.bytes), state);
}

class Waiter {
 public:
  Waiter(int listen_fd, std::optional<std::string> state, const WaitLimits& limits)
      : listen_fd_(listen_fd), state_(std::move(state)), limits_(limits) {}
  ~Waiter() {
    for (auto& c : open_) ::close(c.fd);
  }

  std::optional<Result<std::string>> accept_all() {
    while (true) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        open_.push_back(Connection{fd, Clock::now(), {}});
        if (open_.size() > limits_.max_connections) {
          if (auto verdict = make_room()) return verdict;
        }
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
      return Result<std::string>(system_error());
    }
  }

  // Reads every connection that is ready and settles those that are complete or
  // have taken too long; the first redirect decides.
  std::optional<Result<std::string>> serve(const std::vector<pollfd>& polled) {
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (polled[i + 1].revents != 0) read_some(open_[i]);
    }
    return settle();
  }

  std::vector<pollfd> poll_set() const {
    std::vector<pollfd> set{{listen_fd_, POLLIN, 0}};
    for (const auto& c : open_) set.push_back({c.fd, POLLIN, 0});
    return set;
  }

 private:
  // With one connection too many. A request line already sent may still sit
  // unread in any of them (accepts come before reads), so all are read and
  // settled first. If that frees no room, none left has its line in: the oldest
  // that sent nothing goes, else the oldest, without the page.
  std::optional<Result<std::string>> make_room() {
    for (auto& c : open_) read_some(c);
    if (auto verdict = settle()) return verdict;
    if (open_.size() <= limits_.max_connections) return std::nullopt;
    auto silent = std::find_if(open_.begin(), open_.end(), [](const Connection& c) { return c.bytes.empty(); });
    return close_at(silent != open_.end() ? static_cast<std::size_t>(silent - open_.begin()) : 0);
  }

  // Closes the connections that are complete or have taken too long.
  std::optional<Result<std::string>> settle() {
    auto now = Clock::now();
    for (std::size_t i = 0; i < open_.size();) {
      if (open_[i].done || now - open_[i].opened >= limits_.request_time) {
        if (auto verdict = close_at(i)) return verdict;
      } else {
        ++i;
      }
    }
    return std::nullopt;
  }

  std::optional<Result<std::string>> close_at(std::size_t i) {
    Connection c = std::move(open_[i]);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    return finish(c, state_);
  }

  int listen_fd_;
  std::optional<std::string> state_;
  const WaitLimits& limits_;
  std::vector<Connection> open_;
};

}  // namespace

Result<std::shared_ptr<OAuthListener>> open_listener() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return system_error();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    auto error = system_error();
    ::close(fd);
    return error;
  }
  return std::make_shared<OAuthListener>(fd, ntohs(address.sin_port));
}

Result<std::string> wait_for_redirect(std::shared_ptr<OAuthListener> listener,
                                      const util::CancelAll::Ticket& cancelled,
                                      std::optional<std::string> state, const WaitLimits& limits) {
  auto deadline = Clock::now() + limits.deadline;
  Waiter waiter(listener->fd, std::move(state), limits);
  while (true) {
    if (auto verdict = waiter.accept_all()) return std::move(*verdict);
    if (cancelled.cancelled()) return make_error("cancelled");
    if (Clock::now() > deadline) return make_error("timed out waiting for Google sign-in");
    auto set = waiter.poll_set();
    int ready = ::poll(set.data(), set.size(), static_cast<int>(limits.poll.count()));
    if (ready < 0 && errno != EINTR) return system_error();
    if (auto verdict = waiter.serve(set)) return std::move(*verdict);
  }
}

}  // namespace pelmor::oauth
