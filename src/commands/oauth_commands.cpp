#include "commands/oauth_commands.h"

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "commands/errors.h"
#include "oauth/listener.h"
#include "state/app_state.h"

namespace pelmor::commands {
namespace {

Result<Value> oauth_begin(Call& call) {
  AppState& state = call.state();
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

// The `state` the authorization address carried, required: only a redirect that
// brings it back ends the wait, so no other page can hand us a code of its own
// choosing. A missing or empty state is refused before the listener is taken.
void oauth_wait(Call& call, Responder respond) {
  auto expected = call.arg<std::string>("state");
  if (!expected) return respond(expected.error());
  if (expected->empty()) {
    return respond(make_error(invalid_args_text("state", call.command(), "the state must not be empty")));
  }
  AppState& state = call.state();
  std::shared_ptr<OAuthListener> listener;
  {
    auto slot = state.oauth_listener.lock();
    listener = std::exchange(*slot, nullptr);
  }
  if (!listener) return respond(make_error("no OAuth flow in progress"));
  // Every cancel from here on ends this wait; an earlier one does not.
  auto cancelled = state.oauth_cancels.ticket();
  try {
    std::thread([listener = std::move(listener), cancelled, expected = std::move(*expected), respond]() mutable {
      try {
        auto result = oauth::wait_for_redirect(std::move(listener), cancelled, std::move(expected));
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
  state.oauth_cancels.cancel();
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
