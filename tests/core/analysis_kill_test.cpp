// Storing an analysis killed with SIGKILL at every statement boundary: a child
// process stores a day's new drafts and deletes its approved entries against a
// copy of one file, killing itself at the k-th boundary. The file must then hold
// the day as it was or the day as stored, never the new drafts beside the
// entries they replace (the same hours billed twice); exported entries stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kill_fixture.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor::testing {
namespace {

using commands::Json;
using Rows = std::vector<std::string>;

constexpr int new_drafts = 200;
constexpr int approved = 24;

Json draft(int n) {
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

// What a re-analysis of 2026-03-04 sends: the drafts; the approved entries 2 …
// 25 to delete, the exported entry 26 kept.
Json store_day() {
  Json drafts = Json::array();
  for (int n = 0; n < new_drafts; ++n) drafts.push_back(draft(n));
  Json delete_ids = Json::array();
  for (int id = 2; id < 2 + approved; ++id) delete_ids.push_back(id);
  return {{"date", "2026-03-04"}, {"entries", drafts}, {"deleteIds", delete_ids}, {"exportedIds", {2 + approved}}};
}

// 2026-03-04: 1 the old draft, 2 … 25 approved, 26 exported, 27 dismissed;
// 28 approved on another day.
void seed(const std::string& path) {
  auto conn = open_or_fail(path);
  std::string sql = "INSERT INTO entries (date, minutes, description, status) VALUES ('2026-03-04', 60, 'old draft', 'suggested')";
  for (int n = 0; n < approved; ++n) sql += ", ('2026-03-04', 60, 'approved', 'approved')";
  sql += ", ('2026-03-04', 60, 'c', 'exported'), ('2026-03-04', 60, 'd', 'dismissed'), ('2026-03-05', 60, 'e', 'approved')";
  ASSERT_TRUE(conn.execute_batch(sql).ok());
}

// The day's rows by status: "suggested 300" and the like.
Rows counts(db::Connection& conn) {
  return column(conn,
                "SELECT date || ' ' || status || ' ' || count(*) FROM entries GROUP BY date, status ORDER BY date, status");
}

TEST(AnalysisKill, a_store_killed_at_any_step_leaves_the_day_as_it_was_or_as_stored) {
  TempDir dir;
  const std::string seeded = dir.file("seed.db");
  seed(seeded);
  const Rows before = {"2026-03-04 approved 24", "2026-03-04 dismissed 1", "2026-03-04 exported 1",
                       "2026-03-04 suggested 1", "2026-03-05 approved 1"};
  const Rows stored = {"2026-03-04 dismissed 1", "2026-03-04 exported 1", "2026-03-04 suggested 200",
                       "2026-03-05 approved 1"};

  int kills_before = 0;
  const int completed_at = run_killed_at_each_boundary(
      seeded, "store_analysis", store_day(),
      [&](db::Connection conn) {
        const Rows table = counts(conn);
        if (table != stored) {
          EXPECT_EQ(table, before);
          ++kills_before;
        }
      },
      4000);
  // Every boundary was a kill point before the store ran through: BEGIN, the two
  // reads of reviewed ids, the old drafts' delete, 200 inserts, 24 deletes, COMMIT.
  EXPECT_GT(completed_at, 2 * (1 + 2 + 1 + new_drafts + approved + 1));
  EXPECT_GT(kills_before, new_drafts);
}

}  // namespace
}  // namespace pelmor::testing
