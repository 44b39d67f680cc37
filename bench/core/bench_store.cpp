/*
 * Builds a benchmark store file of synthetic spans and entries, once per day count, and returns
 * its path. ensure_store returns an existing file untouched. Otherwise fill writes every day in
 * one transaction, reusing two prepared statements through bind, run and reset, and any failing
 * step throws std::runtime_error through check or take. The file is built under a .partial name,
 * checkpointed so the main file holds all the data, and renamed only after that.
 */
#include "bench_store.h"
#include "bench_result.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <filesystem>
#include <stdexcept>

#include "db/db.h"

namespace pelmor::bench {
namespace {

// Twelve names that fill picks by (d + i) % 12, so each day starts on a different app than the day
// before.
constexpr const char* kApps[] = {"Code", "Firefox", "Terminal", "Slack", "Mail", "Calendar",
                                 "Figma", "Zoom", "Notes", "Finder", "Preview", "Music"};

void fill(db::Connection& conn, int days) {
  auto tx = take(db::Transaction::begin(conn), "begin");
  auto span = take(conn.prepare("INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (?1, ?2, ?3, ?4, ?5)"),
                   "prepare span");
  auto entry = take(conn.prepare("INSERT INTO entries (date, start_ts, end_ts, minutes, project, client, "
                                 "description, billable, confidence, status, source, evidence) "
                                 "VALUES (?1, ?2, ?3, ?4, 'Acme', 'Acme AS', 'Work on the thing', 1, 0.8, "
                                 "'approved', 'rules', ?5)"),
                    "prepare entry");
  auto insert_span = [&](std::int64_t start, std::int64_t end, const std::string& app,
                         const std::string& title, bool idle) {
    check(span.bind(1, start), "bind");
    check(span.bind(2, end), "bind");
    check(span.bind(3, app), "bind");
    check(span.bind(4, title), "bind");
    check(span.bind(5, idle), "bind");
    check(span.run(), "insert span");
    check(span.reset(), "reset");
  };
  for (int d = 0; d < days; ++d) {
    const std::int64_t morning = day_start(d) + 8 * 3600;
    std::int64_t t = morning;
    // The 1,499 spans of 24 s end at 08:00 + 35,976 s, which is 17:59:36, and t is left there for
    // the Away span.
    for (int i = 0; i < kSpansPerDay - 1; ++i, t += 24) {
      const std::string app = kApps[(d + i) % 12];
      insert_span(t, t + 24, app, app + " — document " + std::to_string(i % 40), false);
    }
    // Runs through the night to the next 08:00, so one day's last span touches the next day's
    // first with no gap.
    insert_span(t, day_start(d + 1) + 8 * 3600, "Away", "", true);

    char date[16];
    const std::time_t midnight = static_cast<std::time_t>(day_start(d));
    // gmtime keeps the date in UTC, the same zone as the epoch seconds from day_start.
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&midnight));
    for (int e = 0; e < kEntriesPerDay; ++e) {
      // Entries start 75 min apart and last 70 min, so entry 7 runs from 16:45 to 17:55.
      const std::int64_t start = morning + e * 4500;
      check(entry.bind(1, std::string_view(date)), "bind");
      check(entry.bind(2, start), "bind");
      check(entry.bind(3, start + 4200), "bind");
      check(entry.bind(4, std::int64_t{70}), "bind");
      check(entry.bind(5, std::string_view(R"(["Code — a.cpp · 40 min","Terminal · 20 min","Firefox — docs · 10 min"])")),
            "bind");
      check(entry.run(), "insert entry");
      check(entry.reset(), "reset");
    }
  }
  check(tx.commit(), "commit");
}

}  // namespace

std::string ensure_store(const std::string& dir, int days) {
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/store-" + std::to_string(days) + "-days.db";
  if (std::filesystem::exists(path)) return path;
  // Made under another name and renamed when whole, so a broken run leaves no
  // half-filled store to be measured later.
  const std::string partial = path + ".partial";
  std::filesystem::remove(partial);
  std::fprintf(stderr, "making %s (%d days)…\n", path.c_str(), days);
  {
    auto conn = take(db::open(partial), "open");
    fill(conn, days);
    // Truncating the log while the connection is still open leaves no data in -wal, so deleting it
    // below loses nothing.
    check(conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
  }
  std::filesystem::remove(partial + "-wal");
  std::filesystem::remove(partial + "-shm");
  std::filesystem::rename(partial, path);
  return path;
}

}  // namespace pelmor::bench
