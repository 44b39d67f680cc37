// Storing an analysis killed inside the checkpoint its COMMIT runs: the child
// opens the file as the program does, writes spans until the log is just short
// of SQLite's auto-checkpoint size (as the sampler would over a day), and a
// shim over the default VFS kills it at the k-th write to pelmor.db itself
// during the store, which in WAL mode only a checkpoint makes. pelmor.db is then torn, whole only with its
// -wal. The program opening the file again must see the day as stored, and
// must leave pelmor.db whole by itself, so that a copy of pelmor.db alone (a
// backup that skips the -wal) never shows new drafts beside the approved
// entries they replaced.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "kill_day.h"
#include "kill_fixture.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor::testing {
namespace {

using commands::Json;
using namespace kill_day;

constexpr long log_frames_before = 990;  // SQLite checkpoints a log of 1,000

long log_frames(const std::string& path) {
  std::error_code ec;
  const auto size = static_cast<long>(std::filesystem::file_size(path + "-wal", ec));
  return ec || size < 32 ? 0 : (size - 32) / (24 + 4096);
}

// Spans of a page each into the log, fifty a commit and then one, until it is
// nearly long enough for SQLite to checkpoint it; no commit here reaches that.
bool fill_log(db::Connection& conn, const std::string& path) {
  for (int t = 0; log_frames(path) < log_frames_before; t += 500) {
    const int rows = log_frames(path) < log_frames_before - 100 ? 50 : 1;
    auto r = conn.execute_batch("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(rows) + ") INSERT INTO spans (start_ts, end_ts, app, title) SELECT " +
                                std::to_string(t) + " + i, " + std::to_string(t) +
                                " + i + 1, 'Code', printf('%.3000c', 'x') FROM n");
    if (!r) return false;
  }
  return log_frames(path) < 1000;
}

namespace write_kill {

bool armed = false;
int writes = 0;
int kill_at = 0;
const sqlite3_io_methods* real_methods = nullptr;
sqlite3_io_methods counting_methods;
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim;

int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  if (armed && ++writes == kill_at) std::raise(SIGKILL);
  return real_methods->xWrite(file, data, size, offset);
}

// The default VFS's own file; only a main database's writes are counted.
int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  const int rc = real_vfs->xOpen(real_vfs, name, file, flags, out_flags);
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
    real_methods = file->pMethods;
    counting_methods = *real_methods;
    counting_methods.xWrite = write;
    file->pMethods = &counting_methods;
  }
  return rc;
}

// In the child: the program's store over path, killed at the k-th write to the file.
[[noreturn]] void store_in_child(const std::string& path, int k, const Json& args) {
  real_vfs = sqlite3_vfs_find(nullptr);
  shim = *real_vfs;
  shim.zName = "kill-at-write";
  shim.xOpen = open;
  kill_at = k;
  if (sqlite3_vfs_register(&shim, 1) != SQLITE_OK) _exit(3);
  auto conn = db::open(path);
  if (!conn || !fill_log(*conn, path)) _exit(3);
  AppState state(std::move(*conn));
  commands::Services services;
  services.state = &state;
  commands::Dispatcher dispatcher(services);
  bool ok = false;
  armed = true;
  dispatcher.dispatch("store_analysis", args, [&ok](Result<commands::Value> r) { ok = r.ok(); });
  _exit(ok ? 0 : 4);
}

}  // namespace write_kill

bool killed_at_write(const std::string& path, int k, const Json& args) {
  const pid_t pid = fork();
  if (pid == 0) write_kill::store_in_child(path, k, args);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class CheckpointKill : public ::testing::TestWithParam<int> {};

TEST_P(CheckpointKill, the_program_opening_the_file_again_leaves_pelmor_db_whole_by_itself) {
  TempDir dir;
  const std::string path = dir.file("pelmor.db");
  seed(path);
  ASSERT_TRUE(killed_at_write(path, GetParam(), store_day())) << "no checkpoint write " << GetParam();

  auto program = open_or_fail(path);  // started again, and running
  EXPECT_EQ(counts(program), stored);
  const std::string alone = dir.file("alone.db");
  std::filesystem::copy_file(path, alone);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(alone.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  db::Connection copy(raw);
  EXPECT_EQ(column(copy, "PRAGMA quick_check"), Rows{"ok"});
  EXPECT_EQ(counts(copy), stored);
}

// The checkpoint's first page and two of the several hundred after it.
INSTANTIATE_TEST_SUITE_P(Writes, CheckpointKill, ::testing::Values(1, 300, 700));

}  // namespace
}  // namespace pelmor::testing
