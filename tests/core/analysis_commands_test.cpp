// store_analysis through the dispatcher: a day's new drafts stored and its
// approved entries deleted in one transaction; its exported entries stay.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

// The seeded rows get ids 1–6. On 2026-03-04 they are 1 suggested, 2 approved, 3 exported and 4
// dismissed; on 2026-03-05 they are 5 approved and 6 suggested.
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

  // id, date and status are given wrong on purpose: the stored result has a new id, the day's date
  // and status "suggested" instead.
  static Json draft(const std::string& description) {
    return {{"id", 2},          {"date", "1999-01-01"}, {"minutes", 15},
            {"project", "A"},   {"client", ""},         {"description", description},
            {"billable", true}, {"confidence", 0.5},    {"status", "approved"},
            {"source", "ai"},   {"evidence", {"line"}}};
  }

  // The drafts "first" and "second", made around the day's approved entry (2)
  // and its exported one (3), as the day was read.
  static Json store_day(Json delete_ids = {2}, Json exported_ids = {3}) {
    // The defaults name exactly the day's approved entry 2 and exported entry 3, so the store is
    // accepted.
    return {{"date", "2026-03-04"},
            {"entries", {draft("first"), draft("second")}},
            {"deleteIds", std::move(delete_ids)},
            {"exportedIds", std::move(exported_ids)}};
  }

  std::vector<std::string> table() {
    return rows("SELECT id, date, description, status FROM entries ORDER BY id");
  }
};

// The old draft 1 and the approved entry 2 are gone, while 3 and 4 stay and the other day is
// untouched. The new drafts take ids 7 and 8, after 6.
TEST_F(StoreAnalysis, stores_the_drafts_deletes_the_days_approved_entries_and_keeps_the_exported) {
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
                "3|2026-03-04|exported|exported", "4|2026-03-04|not relevant|dismissed", "5|2026-03-05|other day approved|approved",
                "6|2026-03-05|other day draft|suggested", "7|2026-03-04|first|suggested",
                "8|2026-03-04|second|suggested"}));
}

// Each case must be refused with the table left exactly as before.
TEST_F(StoreAnalysis, refuses_when_the_days_reviewed_entries_are_not_those_it_was_drafted_around) {
  const auto before = table();
  struct Case {
    const char* what;
    Json delete_ids;
    Json exported_ids;
  };
  for (const Case& c : {
           Case{"the exported entry listed for deletion", {2, 3}, Json::array()},
           Case{"an approved entry missed", Json::array(), {3}},
           Case{"an exported entry missed", {2}, Json::array()},
           Case{"another day's entry", {2, 5}, {3}},
           Case{"a dismissed entry", {2, 4}, {3}},
           Case{"a gone entry", {2, 99}, {3}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(err("store_analysis", store_day(c.delete_ids, c.exported_ids)),
              "this day's approved or exported entries changed during the analysis; analyze the day again");
    EXPECT_EQ(table(), before);
  }
  // Billed from another window after the day was read: the drafts may cover it.
  exec("UPDATE entries SET status = 'exported' WHERE id = 2");
  EXPECT_EQ(err("store_analysis", store_day()),
            "this day's approved or exported entries changed during the analysis; analyze the day again");
  EXPECT_EQ(table()[1], "2|2026-03-04|approved|exported");
}

// One trigger fails the insert of the second draft, after the first was inserted; the other fails
// the delete of entry 2. Either way nothing of the store remains.
TEST_F(StoreAnalysis, a_failure_anywhere_leaves_the_day_as_it_was) {
  const auto before = table();
  for (const auto& [event, when] :
       {std::pair{"INSERT", "NEW.description = 'second'"}, std::pair{"DELETE", "OLD.id = 2"}}) {
    SCOPED_TRACE(event);
    plant_fault(event, "entries", when);
    EXPECT_EQ(err("store_analysis", store_day()), "planted fault");
    EXPECT_EQ(table(), before);
    // The trigger is dropped, so the next event's run meets only its own fault.
    exec(std::string("DROP TRIGGER fault_entries_") + event);
  }
}

}  // namespace
}  // namespace pelmor::testing
