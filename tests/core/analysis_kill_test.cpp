// Storing an analysis killed with SIGKILL at every statement boundary: a child
// process stores a day's new drafts and deletes its approved entries against a
// copy of one file, killing itself at the k-th boundary. The file must then hold
// the day as it was or the day as stored, never the new drafts beside the
// entries they replace (the same hours billed twice); exported entries stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kill_day.h"
#include "kill_fixture.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor::testing {
namespace {

using namespace kill_day;

TEST(AnalysisKill, a_store_killed_at_any_step_leaves_the_day_as_it_was_or_as_stored) {
  TempDir dir;
  const std::string seeded = dir.file("seed.db");
  seed(seeded);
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
