#pragma once
// What the kill tests share: a command run in a forked child over a database
// file, the child killing itself with SIGKILL at the k-th statement boundary
// (each statement's start and its end count), and columns read back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/services.h"
#include "db/db.h"
#include "state/app_state.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor::testing {

struct KillOutcome {
  bool killed = false;
  int exit_code = 0;
};

namespace kill_detail {

inline int boundaries_passed = 0;
inline int kill_at = 0;

// Called as each statement starts and as it ends.
inline int kill_at_boundary(unsigned, void*, void*, void*) {
  if (++boundaries_passed == kill_at) std::raise(SIGKILL);
  return 0;
}

// In the child: open the file as the program does, run the command, and die at
// boundary k. Exits 0 when the command ran through before boundary k came.
[[noreturn]] inline void dispatch_in_child(const std::string& path, int k, std::string_view cmd,
                                           const commands::Json& args) {
  auto conn = db::open(path);
  if (!conn) _exit(3);
  AppState state(std::move(*conn));
  commands::Services services;
  services.state = &state;
  commands::Dispatcher dispatcher(services);
  kill_at = k;
  sqlite3_trace_v2(state.conn.lock()->handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
                   kill_at_boundary, nullptr);
  bool ok = false;
  dispatcher.dispatch(cmd, args, [&ok](Result<commands::Value> r) { ok = r.ok(); });
  _exit(ok ? 0 : 4);
}

}  // namespace kill_detail

// Runs cmd with args over the file at path in a child killed at boundary k.
inline KillOutcome dispatch_killed_at(const std::string& path, int k, std::string_view cmd,
                                      const commands::Json& args) {
  const pid_t pid = fork();
  if (pid == 0) kill_detail::dispatch_in_child(path, k, cmd, args);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return {WTERMSIG(status) == SIGKILL, -1};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Runs cmd with args over a fresh copy of the file at seeded, killed at boundary
// 1, 2, … until a run goes through (at most max_boundary), and hands each copy to
// check afterwards. The boundary at which the command went through; 0 when it
// never did.
template <class Check>
int run_killed_at_each_boundary(const std::string& seeded, std::string_view cmd,
                                const commands::Json& args, Check check, int max_boundary = 200) {
  TempDir dir;
  for (int k = 1; k < max_boundary; ++k) {
    SCOPED_TRACE("killed at boundary " + std::to_string(k));
    const std::string path = dir.file("kill-" + std::to_string(k) + ".db");
    std::filesystem::copy_file(seeded, path);
    const KillOutcome outcome = dispatch_killed_at(path, k, cmd, args);
    check(open_or_fail(path));
    if (!outcome.killed) {
      EXPECT_EQ(outcome.exit_code, 0);
      return k;
    }
  }
  return 0;
}

// Column 0 of every row of sql, NULL as "NULL".
inline std::vector<std::string> column(db::Connection& conn, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(conn.handle(), sql.c_str(), -1, &stmt, nullptr);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
  }
  sqlite3_finalize(stmt);
  return out;
}

}  // namespace pelmor::testing
