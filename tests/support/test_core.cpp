#include "support/test_core.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "db/db.h"

namespace pelmor::testing {

db::Connection open_or_fail(const std::string& path) {
  auto conn = db::open(path);
  if (!conn) throw std::runtime_error("db::open failed: " + conn.error().message);
  return std::move(*conn);
}

TestCore::TestCore() : db_path(dir.file("pelmor.db")) {
  state = std::make_unique<AppState>(open_or_fail(db_path));
  services.state = state.get();
  services.credentials = &credentials;
  services.screen_access = &screen;
  dispatcher = std::make_unique<commands::Dispatcher>(services);
}

TestCore::~TestCore() = default;

Result<commands::Value> TestCore::call(std::string_view name, const commands::Args& args) {
  std::optional<Result<commands::Value>> reply;
  int replies = 0;
  dispatcher->dispatch(name, args, [&](Result<commands::Value> r) {
    ++replies;
    reply.emplace(std::move(r));
  });
  // Synchronous commands settle before dispatch returns, and only once.
  if (replies != 1) return make_error("settled " + std::to_string(replies) + " times");
  return std::move(*reply);
}

}  // namespace pelmor::testing
