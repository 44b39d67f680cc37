/*
 * Builds the test core and turns the dispatcher's callback reply into a blocking call.
 */
#include "support/test_core.h"

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/db.h"

namespace pelmor::testing {

db::Connection open_or_fail(const std::string& path) {
  auto conn = db::open(path);
  if (!conn) throw std::runtime_error("db::open failed: " + conn.error().message);
  return std::move(*conn);
}

// db_path can use dir here because dir is declared first; the dispatcher is made last, once
// services points at every member.
TestCore::TestCore() : db_path(dir.file("pelmor.db")) {
  state = std::make_unique<AppState>(open_or_fail(db_path));
  services.state = state.get();
  services.credentials = &credentials;
  services.credential_worker = &credential_worker;
  services.screen_access = &screen;
  dispatcher = std::make_unique<commands::Dispatcher>(services);
}

TestCore::~TestCore() = default;

Result<commands::Value> TestCore::call(std::string_view name, const commands::Args& args) {
  // The promise is shared with the callback, so a reply that arrives after the 10 s wait has given
  // up still finds a live promise to set.
  auto reply = std::make_shared<std::promise<Result<commands::Value>>>();
  auto settled = reply->get_future();
  dispatcher->dispatch(name, args, [reply](Result<commands::Value> r) { reply->set_value(std::move(r)); });
  if (settled.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    return make_error("no reply within 10 s");
  }
  return settled.get();
}

}  // namespace pelmor::testing
