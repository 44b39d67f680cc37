// store_analysis through the dispatcher: a day's new drafts stored and its
// approved and exported entries deleted in one transaction.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

class StoreAnalysis : public StoreTest {
 protected:
  void SetUp() override {
    exec(
        "INSERT INTO entries (date, minutes, description, status) VALUES "
        "('2026-03-04', 10, 'old draft', 'suggested'), ('2026-03-04', 20, 'approved', 'approved'),"
        "('2026-03-04', 30, 'exported', 'exported'), ('2026-03-04', 40, 'not relevant', "
        "'dismissed'),"
        "('2026-03-05', 50, 'other day approved', 'approved'), ('2026-03-05', 60, 'other day "
        "draft', "
        "'suggested')");
  }

  static Json draft(const std::string& description) {
    return {{"id", 2},          {"date", "1999-01-01"}, {"minutes", 15},
            {"project", "A"},   {"client", ""},         {"description", description},
            {"billable", true}, {"confidence", 0.5},    {"status", "approved"},
            {"source", "ai"},   {"evidence", {"line"}}};
  }

  // The drafts "first" and "second"; the day's approved and exported entries
  // (2, 3), its dismissed one (4), the other day's (5, 6) and a gone id (99).
  static Json store_day() {
    return {{"date", "2026-03-04"},
            {"entries", {draft("first"), draft("second")}},
            {"deleteIds", {2, 3, 4, 5, 6, 99}}};
  }

  std::vector<std::string> table() {
    return rows("SELECT id, date, description, status FROM entries ORDER BY id");
  }
};

TEST_F(StoreAnalysis, stores_the_drafts_and_deletes_only_the_days_approved_and_exported_entries) {
  const Value stored = ok("store_analysis", store_day());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(
      stored[0].dump(),
      R"({"id":7,"date":"2026-03-04","start_ts":null,"end_ts":null,"minutes":15,"project":"A",)"
      R"("client":"","description":"first","billable":true,"confidence":0.5,"status":"suggested",)"
      R"("source":"ai","evidence":["line"]})");
  EXPECT_EQ(stored[1]["id"], 8);
  EXPECT_EQ(table(),
            (std::vector<std::string>{
                "4|2026-03-04|not relevant|dismissed", "5|2026-03-05|other day approved|approved",
                "6|2026-03-05|other day draft|suggested", "7|2026-03-04|first|suggested",
                "8|2026-03-04|second|suggested"}));
}

TEST_F(StoreAnalysis, a_failure_anywhere_leaves_the_day_as_it_was) {
  const auto before = table();
  for (const auto& [event, when] :
       {std::pair{"INSERT", "NEW.description = 'second'"}, std::pair{"DELETE", "OLD.id = 3"}}) {
    SCOPED_TRACE(event);
    plant_fault(event, "entries", when);
    EXPECT_EQ(err("store_analysis", store_day()), "planted fault");
    EXPECT_EQ(table(), before);
    exec(std::string("DROP TRIGGER fault_entries_") + event);
  }
}

}  // namespace
}  // namespace pelmor::testing
