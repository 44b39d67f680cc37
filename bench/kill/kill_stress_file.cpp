/*
 * Builds the starting file for kill-stress trials and holds the helpers the trials share.
 * make_stress_file copies a 30-day store and seeds the stress day. In WAL mode it then measures,
 * on a scratch copy, how many log frames one store_analysis adds, and pads the log with filler
 * span commits until that commit will cross the auto-checkpoint size. stress_store_args reads the
 * ids the analysis must delete or mark, dispatch_store runs it through a fresh dispatcher, and
 * wal_frames turns the -wal size into a frame count.
 */
#include "kill_stress_file.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../core/bench_result.h"
#include "../core/bench_store.h"
#include "commands/dispatcher.h"
#include "commands/services.h"
#include "db/db.h"

namespace pelmor::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kBaseDays = 30;
constexpr long kAutoCheckpointFrames = 1000;  // SQLite's default
constexpr long kWalHeader = 32;
constexpr long kFrameHeader = 24;

std::vector<std::int64_t> ids_of(db::Connection& conn, const char* status) {
  auto stmt = take(conn.prepare("SELECT id FROM entries WHERE date = ?1 AND status = ?2 ORDER BY id"), "prepare");
  check(stmt.bind(1, kStressDay), "bind");
  check(stmt.bind(2, status), "bind");
  std::vector<std::int64_t> ids;
  while (take(stmt.step(), "read ids")) ids.push_back(take(stmt.get_int64(0), "read id"));
  return ids;
}

// A single multi-row INSERT adds an old suggested draft, shape.approved approved rows, one
// exported row and one dismissed row, all on the stress day; with the default of 24 that is 27
// rows.
void seed_day(db::Connection& conn, const StressShape& shape) {
  std::string sql =
      "INSERT INTO entries (date, minutes, project, description, status, evidence) VALUES "
      "('2024-06-03', 60, 'ACME', 'old draft', 'suggested', '[]')";
  for (int n = 0; n < shape.approved; ++n) {
    sql += ", ('2024-06-03', 30, 'ACME', 'approved " + std::to_string(n) + "', 'approved', '[\"Code · 30 min\"]')";
  }
  sql += ", ('2024-06-03', 45, 'ACME', 'billed', 'exported', '[]')";
  sql += ", ('2024-06-03', 15, 'ACME', 'not this', 'dismissed', '[]')";
  check(conn.execute_batch(sql), "seed the day");
}

// Frames the store adds to the log, measured on a scratch copy that never checkpoints.
long store_frames(const std::string& seeded, const StressShape& shape) {
  const std::string scratch = seeded + ".scratch";
  copy_stress_file(seeded, scratch);
  long frames = 0;
  {
    const auto args = stress_store_args(scratch, shape);
    AppState state(take(db::open(scratch), "open scratch"));
    // With autocheckpoint off, every frame the store writes stays in the log, so the size
    // difference counts all of them.
    sqlite3_wal_autocheckpoint(state.conn.lock()->handle(), 0);
    const long before = wal_frames(scratch);
    if (!dispatch_store(state, args)) throw std::runtime_error("the scratch store failed");
    frames = wal_frames(scratch) - before;
  }
  // Runs after the scope has closed the connection, so none of the files is still open.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(scratch + suffix);
  return frames;
}

// Span commits into the log until it is `frames` frames long; the connection
// must not checkpoint (automatically or on close).
void fill_wal(db::Connection& conn, const std::string& path, long frames) {
  std::int64_t t = day_start(400);
  // The size is checked only between commits, so the log can end up to one 40-row batch past
  // frames.
  while (wal_frames(path) < frames) {
    auto tx = take(db::Transaction::begin(conn), "begin filler");
    for (int i = 0; i < 40; ++i, t += 24) {
      check(conn.execute_batch("INSERT INTO spans (start_ts, end_ts, app, title) VALUES (" + std::to_string(t) + ", " +
                               std::to_string(t + 24) + ", 'Code', 'filler — " + std::to_string(t) + "')"),
            "filler span");
    }
    check(tx.commit(), "commit filler");
  }
}

}  // namespace

bool dispatch_store(AppState& state, const nlohmann::json& args) {
  commands::Services services;
  services.state = &state;
  commands::Dispatcher dispatcher(services);
  bool ok = false;
  // ok stays false unless the callback runs before dispatch returns.
  dispatcher.dispatch("store_analysis", args, [&ok](Result<commands::Value> r) { ok = r.ok(); });
  return ok;
}

long wal_frames(const std::string& path) {
  std::error_code ec;
  const auto size = static_cast<long>(fs::file_size(path + "-wal", ec));
  if (ec || size <= kWalHeader) return 0;
  // Assumes 4096-byte pages: a log of 32 + 3 × 4,120 = 12,392 bytes counts as 3 frames, and a
  // partial trailing frame is dropped by the division.
  return (size - kWalHeader) / (kFrameHeader + 4096);
}

void copy_stress_file(const std::string& from, const std::string& path) {
  // The target must be cleared first, because copy_file with default options fails when the file
  // exists, and leftover -shm or -journal files from an earlier trial must not sit beside the
  // fresh copy.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix);
  fs::copy_file(from, path);
  if (fs::exists(from + "-wal")) fs::copy_file(from + "-wal", path + "-wal");
}

nlohmann::json stress_store_args(const std::string& path, const StressShape& shape) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  db::Connection conn(handle);  // read only: the file's journal mode stays as it is
  nlohmann::json drafts = nlohmann::json::array();
  for (int n = 0; n < shape.drafts; ++n) {
    drafts.push_back({{"date", kStressDay},
                      {"minutes", 6},
                      {"project", "ACME"},
                      {"client", "Acme AS"},
                      {"description", "new draft " + std::to_string(n)},
                      {"billable", true},
                      {"confidence", 0.8},
                      {"status", "suggested"},
                      {"source", "ai"},
                      {"evidence", {"Code — store.cpp · 4 min", "Terminal — ctest · 2 min", "Firefox — docs · 1 min"}}});
  }
  // deleteIds lists the approved entries and exportedIds the exported one; the draft and the
  // dismissed entry appear in neither.
  return {{"date", kStressDay},
          {"entries", drafts},
          {"deleteIds", ids_of(conn, "approved")},
          {"exportedIds", ids_of(conn, "exported")}};
}

std::string make_stress_file(const std::string& dir, const StressShape& shape) {
  const std::string base = ensure_store(dir, kBaseDays);
  const std::string path = dir + (shape.rollback_journal ? "/stress-rollback.db" : "/stress-wal.db");
  const std::string partial = path + ".partial";
  copy_stress_file(base, partial);
  {
    auto conn = take(db::open(partial), "open");
    // In DELETE mode no -wal is left behind, so the rename loop below moves only the main file.
    if (shape.rollback_journal) check(conn.execute_batch("PRAGMA journal_mode = DELETE"), "journal mode");
    seed_day(conn, shape);
    // Truncating the log gives store_frames a copy with an empty -wal to measure from.
    if (!shape.rollback_journal) check(conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
  }
  if (!shape.rollback_journal) {
    const long store = store_frames(partial, shape);
    auto conn = take(db::open(partial), "reopen");
    // Without these two settings, closing this connection at the end of the block or committing
    // filler could checkpoint the padding away.
    sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(conn.handle(), 0);
    // Short of the auto-checkpoint size by half a store: the store's commit crosses it.
    fill_wal(conn, partial, kAutoCheckpointFrames - (store + 1) / 2);
    // With store = 120 frames the target is 940; the log must then be below 1,000 yet reach it
    // once the store's 120 frames are added.
    if (wal_frames(partial) + store < kAutoCheckpointFrames || wal_frames(partial) >= kAutoCheckpointFrames) {
      throw std::runtime_error("the log could not be sized for a checkpoint inside the store");
    }
  }
  for (const char* suffix : {"", "-wal"}) {
    if (fs::exists(partial + suffix)) fs::rename(partial + suffix, path + suffix);
  }
  fs::remove(partial + "-shm");
  return path;
}

}  // namespace pelmor::bench
