#include "commands/oauth_commands.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "oauth/listener.h"
#include "state/app_state.h"

namespace pelmor::commands {
namespace {

Result<Value> oauth_begin(Call& call) {
  AppState& state = call.state();
  // A fresh flag, first, so also when binding fails: a wait of an earlier flow
  // keeps the flag a cancel set for it, even when this begin follows at once.
  state.oauth_cancelled = std::make_shared<std::atomic<bool>>(false);
  auto listener = oauth::open_listener();
  if (!listener) return listener.error();
  std::uint16_t port = (*listener)->port;
  std::shared_ptr<OAuthListener> replaced;
  {
    auto slot = state.oauth_listener.lock();
    replaced = std::exchange(*slot, std::move(*listener));
  }
  return Value(port);  // `replaced` closes here, outside the lock
}

// An optional `state`: when given, only a redirect that carries it back ends the
// wait, so another page cannot hand us a code of its own choosing.
void oauth_wait(Call& call, Responder respond) {
  std::optional<std::string> expected;
  if (call.has("state")) {
    auto given = call.arg<std::string>("state");
    if (!given) return respond(given.error());
    expected = std::move(*given);
  }
  AppState& state = call.state();
  std::shared_ptr<OAuthListener> listener;
  {
    auto slot = state.oauth_listener.lock();
    listener = std::exchange(*slot, nullptr);
  }
  if (!listener) return respond(make_error("no OAuth flow in progress"));
  std::shared_ptr<std::atomic<bool>> cancelled = state.oauth_cancelled;
  try {
    std::thread([listener = std::move(listener), cancelled, expected = std::move(expected), respond]() mutable {
      try {
        auto result = oauth::wait_for_redirect(std::move(listener), *cancelled, std::move(expected));
        if (result) respond(Value(*result));
        else respond(result.error());
      } catch (const std::exception& e) {
        respond(make_error(e.what()));
      }
    }).detach();
  } catch (const std::exception& e) {
    respond(make_error(e.what()));
  }
}

Result<Value> oauth_cancel(Call& call) {
  AppState& state = call.state();
  state.oauth_cancelled->store(true);
  std::shared_ptr<OAuthListener> closed;
  {
    auto slot = state.oauth_listener.lock();
    closed = std::exchange(*slot, nullptr);
  }
  return Value();
}

}  // namespace

void register_oauth_commands(CommandTable& table) {
  table.add("oauth_begin", oauth_begin);
  table.add_async("oauth_wait", oauth_wait);
  table.add("oauth_cancel", oauth_cancel);
}

}  // namespace pelmor::commands
