#pragma once
// The day the store kill tests re-analyse: 2026-03-04 with its old draft, 24
// approved entries (2 … 25), one exported (26) and one dismissed (27), and an
// approved entry of 2026-03-05 (28); and the store_analysis that replaces it
// with 200 new drafts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kill_fixture.h"
#include "support/test_core.h"

namespace pelmor::testing::kill_day {

using Rows = std::vector<std::string>;

constexpr int new_drafts = 200;
constexpr int approved = 24;

inline commands::Json draft(int n) {
  return {{"date", "2026-03-04"},
          {"minutes", 6},
          {"project", "ACME"},
          {"client", ""},
          {"description", "new draft " + std::to_string(n)},
          {"billable", true},
          {"confidence", 0.9},
          {"status", "suggested"},
          {"source", "ai"},
          {"evidence", {std::string(200, 'e')}}};
}

// What a re-analysis of 2026-03-04 sends: the drafts; the approved entries to
// delete, the exported entry kept.
inline commands::Json store_day() {
  commands::Json drafts = commands::Json::array();
  for (int n = 0; n < new_drafts; ++n) drafts.push_back(draft(n));
  commands::Json delete_ids = commands::Json::array();
  for (int id = 2; id < 2 + approved; ++id) delete_ids.push_back(id);
  return {{"date", "2026-03-04"}, {"entries", drafts}, {"deleteIds", delete_ids}, {"exportedIds", {2 + approved}}};
}

inline void seed(const std::string& path) {
  auto conn = open_or_fail(path);
  std::string sql = "INSERT INTO entries (date, minutes, description, status) VALUES ('2026-03-04', 60, 'old draft', 'suggested')";
  for (int n = 0; n < approved; ++n) sql += ", ('2026-03-04', 60, 'approved', 'approved')";
  sql += ", ('2026-03-04', 60, 'c', 'exported'), ('2026-03-04', 60, 'd', 'dismissed'), ('2026-03-05', 60, 'e', 'approved')";
  ASSERT_TRUE(conn.execute_batch(sql).ok());
}

// The rows by date and status: "2026-03-04 suggested 200" and the like.
inline Rows counts(db::Connection& conn) {
  return column(conn,
                "SELECT date || ' ' || status || ' ' || count(*) FROM entries GROUP BY date, status ORDER BY date, status");
}

inline const Rows before = {"2026-03-04 approved 24", "2026-03-04 dismissed 1", "2026-03-04 exported 1",
                            "2026-03-04 suggested 1", "2026-03-05 approved 1"};
inline const Rows stored = {"2026-03-04 dismissed 1", "2026-03-04 exported 1", "2026-03-04 suggested 200",
                            "2026-03-05 approved 1"};

}  // namespace pelmor::testing::kill_day
