// Storing an analysis killed with SIGKILL at every statement boundary: a child
// process stores a day's new drafts and deletes its approved and exported
// entries against a copy of one file, killing itself at the k-th boundary. The
// file must then hold the day as it was or the day as stored, never the new
// drafts beside the entries they replace (the same hours billed twice).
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

Json draft(const std::string& description) {
  return {{"date", "2026-03-04"},
          {"minutes", 60},
          {"project", "ACME"},
          {"client", ""},
          {"description", description},
          {"billable", true},
          {"confidence", 0.9},
          {"status", "suggested"},
          {"source", "ai"},
          {"evidence", Json::array()}};
}

// What a re-analysis of 2026-03-04 sends: two drafts; entries 2 … 4 to delete.
Json store_day() {
  return {{"date", "2026-03-04"},
          {"entries", {draft("new draft a"), draft("new draft b")}},
          {"deleteIds", {2, 3, 4}}};
}

// 2026-03-04: 1 the old draft, 2 and 3 approved, 4 exported, 5 dismissed;
// 6 approved on another day.
void seed(const std::string& path) {
  auto conn = open_or_fail(path);
  ASSERT_TRUE(
      conn.execute_batch(
              "INSERT INTO entries (date, minutes, description, status) VALUES "
              "('2026-03-04', 60, 'old draft', 'suggested'), ('2026-03-04', 60, 'a', 'approved'),"
              "('2026-03-04', 60, 'b', 'approved'), ('2026-03-04', 60, 'c', 'exported'),"
              "('2026-03-04', 60, 'd', 'dismissed'), ('2026-03-05', 60, 'e', 'approved')")
          .ok());
}

TEST(AnalysisKill, a_store_killed_at_any_step_leaves_the_day_as_it_was_or_as_stored) {
  TempDir dir;
  const std::string seeded = dir.file("seed.db");
  seed(seeded);
  const Rows before = {"1|old draft|suggested", "2|a|approved",  "3|b|approved",
                       "4|c|exported",          "5|d|dismissed", "6|e|approved"};
  const Rows stored = {"5|d|dismissed", "6|e|approved", "7|new draft a|suggested",
                       "8|new draft b|suggested"};

  const int completed_at =
      run_killed_at_each_boundary(seeded, "store_analysis", store_day(), [&](db::Connection conn) {
        const Rows table = column(
            conn, "SELECT id || '|' || description || '|' || status FROM entries ORDER BY id");
        if (table != stored) {
          EXPECT_EQ(table, before);
        }
      });
  // The store ran through only after every boundary had been a kill point: BEGIN,
  // the old drafts' delete, two inserts, three deletes and COMMIT.
  EXPECT_GT(completed_at, 2 * 8);
}

}  // namespace
}  // namespace pelmor::testing
