/*
 * Reads the stress day from a database file the way several kinds of reader would, for the kill
 * stress bench. One aggregate query counts the day's rows by kind, and classify matches those
 * counts against the seeded shape to decide whether the day looks as before, as stored or mixed.
 * read_views makes each reader open its own connection and close it again, except the last, which
 * uses db::open's connection. The copies are taken and the read-only and immutable views are read
 * before db::open, so that its possible rollback of a hot journal happens last.
 */
#include "kill_stress_views.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

#include "db/db.h"

namespace pelmor::bench {
namespace {

namespace fs = std::filesystem;

// The day's rows: approved, new drafts, old drafts, exported, dismissed.
constexpr const char* kDayCounts =
    "SELECT total(status = 'approved'), total(status = 'suggested' AND description LIKE 'new draft %'), "
    "total(status = 'suggested' AND description NOT LIKE 'new draft %'), total(status = 'exported'), "
    "total(status = 'dismissed') FROM entries WHERE date = ?1";

// A failed sqlite3_open_v2 can leave db null, and then only the generic text for rc is available.
std::string error_text(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

bool quick_check_fails(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  // Any failure counts as a failing check: prepare, step not giving a row, or a first column other
  // than "ok".
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
  sqlite3_finalize(stmt);
  return !ok;
}

// For example, with shape.approved 3, the counts {3,0,1,1,1} are before. With shape.drafts 4,
// {0,4,0,1,1} is stored. {1,4,0,1,1} is mixed, because a new draft sits beside an approved entry.
// {0,0,0,1,1} is other.
DayState classify(const int (&n)[5], const StressShape& shape) {
  const auto [approved, fresh, old, exported, dismissed] = n;
  if (exported == 1 && dismissed == 1 && approved == shape.approved && fresh == 0 && old == 1) return DayState::before;
  if (exported == 1 && dismissed == 1 && approved == 0 && fresh == shape.drafts && old == 0) return DayState::stored;
  if (fresh > 0 && approved > 0) return DayState::mixed;
  return DayState::other;
}

}  // namespace

DayView read_day(std::string reader, sqlite3* db, const StressShape& shape, bool check_file) {
  DayView view{std::move(reader), DayState::unreadable, false, ""};
  // This runs before the count query, so a file can be marked corrupt even when the counts cannot
  // be read.
  view.corrupt = check_file && quick_check_fails(db);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, kDayCounts, -1, &stmt, nullptr);
  // SQLITE_STATIC makes SQLite keep the pointer rather than copy the text, so kStressDay must stay
  // valid until finalize.
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 1, kStressDay, -1, SQLITE_STATIC);
  // Each call runs only if the one before returned SQLITE_OK; the aggregate query yields one row
  // on success.
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    int n[5];
    // total() returns a float; sqlite3_column_int converts it to the whole count.
    for (int i = 0; i < 5; ++i) n[i] = sqlite3_column_int(stmt, i);
    view.state = classify(n, shape);
    view.detail = "approved " + std::to_string(n[0]) + ", new drafts " + std::to_string(n[1]) + ", old drafts " +
                  std::to_string(n[2]) + ", exported " + std::to_string(n[3]) + ", dismissed " + std::to_string(n[4]);
  } else {
    view.detail = error_text(db, rc);
  }
  sqlite3_finalize(stmt);
  return view;
}

namespace {

DayView open_and_read(std::string reader, const std::string& name, int flags, const StressShape& shape) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing file fails to open instead of being created empty.
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  DayView view = rc == SQLITE_OK ? read_day(std::move(reader), db, shape)
                                 : DayView{std::move(reader), DayState::unreadable, false, error_text(db, rc)};
  // The handle is closed even after a failed open, because sqlite3_open_v2 may still have
  // allocated one.
  sqlite3_close_v2(db);
  return view;
}

std::string copy_of(const std::string& path, const std::string& scratch, const char* name, bool with_log) {
  const std::string to = scratch + "/" + name;
  // Removing the last trial's copy and its -wal, -shm and -journal keeps stale logs out of this
  // copy; copy_file would also throw on an existing destination.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(to + suffix);
  fs::copy_file(path, to);
  for (const char* log : {"-wal", "-journal"}) {
    if (with_log && fs::exists(path + log)) fs::copy_file(path + log, to + log);
  }
  return to;
}

}  // namespace

const char* day_state_name(DayState state) {
  switch (state) {
    case DayState::before: return "as before";
    case DayState::stored: return "as stored";
    case DayState::mixed: return "MIXED";
    case DayState::other: return "other";
    case DayState::unreadable: return "unreadable";
  }
  return "?";
}

// Every view is read on its own connection; later openers must not see changes made by earlier
// ones, hence the order below.
std::vector<DayView> read_views(const std::string& path, const std::string& scratch, const StressShape& shape) {
  constexpr int rw = SQLITE_OPEN_READWRITE;
  std::vector<DayView> views;
  views.push_back(open_and_read("pelmor.db copied alone", copy_of(path, scratch, "alone.db", false), rw, shape));
  views.push_back(open_and_read("copied with its log", copy_of(path, scratch, "with-log.db", true), rw, shape));
  views.push_back(open_and_read("?immutable=1", "file:" + path + "?immutable=1",
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, shape));
  views.push_back(open_and_read("opened read-only", path, SQLITE_OPEN_READONLY, shape));
  auto conn = db::open(path);
  if (!conn) {
    views.push_back(DayView{"reopened by db::open", DayState::unreadable, false, conn.error().message});
  } else {
    views.push_back(read_day("reopened by db::open", conn->handle(), shape));
  }
  return views;
}

}  // namespace pelmor::bench
