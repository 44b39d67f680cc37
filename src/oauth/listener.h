#pragma once
// The one-shot loopback listener of a sign-in: bound to 127.0.0.1 on a port the
// system picks, waiting for the browser's redirect.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "util/cancel_all.h"
#include "util/result.h"

namespace pelmor {

// Owns the listening socket; closing it (destroying this) frees the port.
struct OAuthListener {
  explicit OAuthListener(int socket_fd, std::uint16_t bound_port) : fd(socket_fd), port(bound_port) {}
  ~OAuthListener();
  OAuthListener(const OAuthListener&) = delete;
  OAuthListener& operator=(const OAuthListener&) = delete;

  int fd;
  std::uint16_t port;
};

}  // namespace pelmor

namespace pelmor::oauth {

// Binds a non-blocking IPv4 listener to 127.0.0.1:0. Failure: the system's text.
Result<std::shared_ptr<OAuthListener>> open_listener();

struct WaitLimits {
  // Counted from the start of the wait.
  std::chrono::milliseconds deadline{std::chrono::seconds(900)};
  // How often cancel and the deadline are looked at while nothing happens.
  std::chrono::milliseconds poll{150};
  // A connection that has not sent its request line by then is closed without the page.
  std::chrono::milliseconds request_time{std::chrono::seconds(10)};
  // Connections read at the same time. Beyond that, what every one has sent is
  // read first; if that frees no room, the oldest that sent nothing (else the
  // oldest) is closed without the page.
  std::size_t max_connections = 16;
};

// Waits for the redirect: the code, or "cancelled" (once `cancelled` is),
// "timed out waiting for Google sign-in", "authorization denied: error=…", or the
// system's text when accept fails. Every connection whose whole request line
// came is answered with the page; any other is closed without it. With a state,
// only a redirect carrying it counts. Closes the listener.
Result<std::string> wait_for_redirect(std::shared_ptr<OAuthListener> listener,
                                      const util::CancelAll::Ticket& cancelled,
                                      std::optional<std::string> state = std::nullopt,
                                      const WaitLimits& limits = {});

}  // namespace pelmor::oauth
