/*
 * Makes a temporary folder with mkdtemp, opens the database file inside it through db::open and
 * keeps the connection in an AppState; the destructor removes the whole folder. Each helper locks
 * the state's connection for one statement or batch. Failures are reported through gtest
 * assertions, which end only the helper, not the calling test.
 */
#pragma once
// A real database file in a fresh temporary folder, removed afterwards, with
// the few row-level helpers the capture tests need.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/db.h"
#include "state/app_state.h"

namespace pelmor::testing {

// Fields follow the column order of the spans() query, so read rows compare directly with ==
// against expected ones.
struct SpanRow {
  std::int64_t start_ts;
  std::int64_t end_ts;
  std::string app;
  std::string title;
  std::int64_t idle;
  bool operator==(const SpanRow&) const = default;
};

// Lets gtest print rows in failure messages as brace lists.
inline void PrintTo(const SpanRow& r, std::ostream* os) {
  *os << "{" << r.start_ts << ", " << r.end_ts << ", \"" << r.app << "\", \"" << r.title
      << "\", " << r.idle << "}";
}

class CaptureDb {
 public:
  CaptureDb() {
    char pattern[] = "/tmp/pelmor-capture-XXXXXX";
    dir_ = mkdtemp(pattern);
    auto conn = db::open(path());
    if (!conn) ADD_FAILURE() << "open failed: " << conn.error().message;
    state_ = std::make_unique<AppState>(std::move(*conn));
  }
  ~CaptureDb() { std::filesystem::remove_all(dir_); }

  std::string path() const { return (dir_ / "pelmor.db").string(); }
  AppState& state() { return *state_; }

  void exec(const std::string& sql) {
    auto done = state_->conn.lock()->execute_batch(sql);
    ASSERT_TRUE(done) << done.error().message;
  }

  // Binds the five columns by position. The row id is left to the database, and spans() orders by
  // it, so rows read back in insert order.
  void add_span(const SpanRow& r) {
    auto conn = state_->conn.lock();
    auto stmt = conn->prepare(
        "INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (?1, ?2, ?3, ?4, ?5)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(1, r.start_ts) && stmt->bind(2, r.end_ts) && stmt->bind(3, r.app) &&
                stmt->bind(4, r.title) && stmt->bind(5, r.idle));
    ASSERT_TRUE(stmt->run());
  }

  std::vector<SpanRow> spans() {
    std::vector<SpanRow> rows;
    auto conn = state_->conn.lock();
    // The cast makes a title stored as a non-text value read back as text, so 42 reads as "42".
    auto stmt = conn->prepare("SELECT start_ts, end_ts, app, CAST(title AS TEXT), idle FROM spans ORDER BY id");
    if (!stmt) return rows;
    while (true) {
      auto more = stmt->step();
      // Stops at the end of the rows and also on a step error, returning whatever was read so far.
      if (!more || !*more) break;
      rows.push_back({*stmt->get_int64(0), *stmt->get_int64(1), *stmt->get_text(2),
                      *stmt->get_text(3), *stmt->get_int64(4)});
    }
    return rows;
  }

  void set_setting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(db::set_setting(*state_->conn.lock(), key, value));
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<AppState> state_;
};

}  // namespace pelmor::testing
