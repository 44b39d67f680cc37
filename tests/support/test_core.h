#pragma once
// The core as the interface sees it, for tests: a store in a temporary file,
// the one AppState, in-memory platform fakes and the full dispatcher.
//
//   TestCore core;
//   auto reply = core.call("set_paused", {{"paused", true}});
//   ASSERT_TRUE(reply.ok()) << reply.error().message;
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "commands/services.h"
#include "db/sqlite.h"
#include "state/app_state.h"
#include "support/fake_credential_store.h"
#include "support/fake_screen_access.h"
#include "support/temp_dir.h"
#include "util/serial_worker.h"

namespace pelmor::testing {

class TestCore {
 public:
  TestCore();
  ~TestCore();

  // Dispatches and waits for the reply; a name outside the table gives
  // "Command {name} not found". A command that has not settled within 10 s
  // gives "no reply within 10 s".
  Result<commands::Value> call(std::string_view name, const commands::Args& args = commands::Json::object());

  // The store's connection, locked, for arranging rows and checking them.
  Guarded<db::Connection>::Lock conn() { return state->conn.lock(); }

  TempDir dir;
  std::string db_path;
  std::unique_ptr<AppState> state;
  FakeCredentialStore credentials;
  FakeScreenAccess screen;
  commands::Services services;
  std::unique_ptr<commands::Dispatcher> dispatcher;
  // Last, so that it ends (running what is queued) before what its jobs use.
  util::SerialWorker credential_worker;
};

// Opens path with db::open; throws when that fails, which fails the test.
db::Connection open_or_fail(const std::string& path);

}  // namespace pelmor::testing
