// replace_suggestions through the dispatcher: one day's drafts swapped in one
// transaction.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

// Fixture for replace_suggestions: a known set of entries and a draft builder whose values the
// command is expected to override.
class ReplaceSuggestions : public StoreTest {
 protected:
  void SetUp() override {
    // The expected tables show these rows get ids 1 to 4 in the order listed; only row 1 is a
    // suggestion on 2026-03-04, rows 2 and 3 share that date with other statuses, and row 4 is a
    // suggestion on another day, so each row tests one part of what the swap deletes.
    exec("INSERT INTO entries (date, minutes, description, status) VALUES "
         "('2026-03-04', 10, 'old draft', 'suggested'), ('2026-03-04', 20, 'kept', 'approved'),"
         "('2026-03-04', 30, 'not relevant', 'dismissed'), ('2026-03-05', 40, 'other day', 'suggested')");
  }

  // Every draft carries id 77, date 1999-01-01 and status approved by default; the tests check the
  // stored row takes a fresh id, the request's date and status suggested instead.
  static Json draft(const std::string& description, const std::string& date = "1999-01-01",
                    const std::string& status = "approved") {
    return {{"id", 77},         {"date", date},       {"minutes", 15},          {"project", "Unassigned"},
            {"client", ""},     {"description", description}, {"billable", false}, {"confidence", 0.5},
            {"status", status}, {"source", "ai"},     {"evidence", {"line"}}};
  }

  std::vector<std::string> table() { return rows("SELECT id, date, description, status FROM entries ORDER BY id"); }
};

// Row 1 is deleted, the drafts become rows 5 and 6, the ids after 4, under 2026-03-04 as
// suggested; start_ts and end_ts come back null since the draft gave none.
TEST_F(ReplaceSuggestions, stores_drafts_under_the_date_as_suggested_with_fresh_ids) {
  const Value stored =
      ok("replace_suggestions", {{"date", "2026-03-04"}, {"entries", {draft("first"), draft("second")}}});
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].dump(),
            R"({"id":5,"date":"2026-03-04","start_ts":null,"end_ts":null,"minutes":15,"project":"Unassigned",)"
            R"("client":"","description":"first","billable":false,"confidence":0.5,"status":"suggested",)"
            R"("source":"ai","evidence":["line"]})");
  EXPECT_EQ(stored[1]["id"], 6);
  EXPECT_EQ(table(), (std::vector<std::string>{"2|2026-03-04|kept|approved", "3|2026-03-04|not relevant|dismissed",
                                               "4|2026-03-05|other day|suggested", "5|2026-03-04|first|suggested",
                                               "6|2026-03-04|second|suggested"}));
}

// The draft's id 2 is ignored rather than used to overwrite: the new row still gets id 5 and
// approved row 2 keeps its description.
TEST_F(ReplaceSuggestions, a_draft_carrying_the_id_of_a_stored_row_leaves_that_row_alone) {
  Json draft_of_kept = draft("new");
  draft_of_kept["id"] = 2;  // the approved row
  const Value stored = ok("replace_suggestions", {{"date", "2026-03-04"}, {"entries", {draft_of_kept}}});
  EXPECT_EQ(stored[0]["id"], 5);
  EXPECT_EQ(table(), (std::vector<std::string>{"2|2026-03-04|kept|approved", "3|2026-03-04|not relevant|dismissed",
                                               "4|2026-03-05|other day|suggested", "5|2026-03-04|new|suggested"}));
}

TEST_F(ReplaceSuggestions, an_empty_list_deletes_the_days_suggestions_only) {
  // An empty list returns an empty array and removes only row 1; row 4, a suggestion of another
  // day, and the other statuses stay.
  EXPECT_EQ(ok("replace_suggestions", {{"date", "2026-03-04"}, {"entries", Json::array()}}), Value::array());
  EXPECT_EQ(table(), (std::vector<std::string>{"2|2026-03-04|kept|approved", "3|2026-03-04|not relevant|dismissed",
                                               "4|2026-03-05|other day|suggested"}));
}

// The trigger aborts only the second draft's insert, yet the table equals the snapshot: the
// deletion of row 1 and the insert of "good" are undone with it, so the swap is one transaction.
TEST_F(ReplaceSuggestions, a_failing_insert_leaves_the_earlier_drafts_and_none_of_the_new) {
  const auto before = table();
  plant_fault("INSERT", "entries", "NEW.description = 'bad'");
  EXPECT_EQ(err("replace_suggestions",
                {{"date", "2026-03-04"}, {"entries", {draft("good"), draft("bad"), draft("late")}}}),
            "planted fault");
  EXPECT_EQ(table(), before);
}

// Arguments are read before any write: a draft missing minutes, or entries given as an object
// rather than an array, fails with the reader's message naming the field, and nothing is deleted.
TEST_F(ReplaceSuggestions, an_unreadable_draft_changes_nothing) {
  const auto before = table();
  Json bad = draft("x");
  bad.erase("minutes");
  EXPECT_EQ(err("replace_suggestions", {{"date", "2026-03-04"}, {"entries", {draft("ok"), bad}}}),
            "invalid args `entries` for command `replace_suggestions`: missing field `minutes`");
  EXPECT_EQ(err("replace_suggestions", {{"date", "2026-03-04"}, {"entries", Json::object()}}),
            "invalid args `entries` for command `replace_suggestions`: invalid type: map, expected a sequence");
  EXPECT_EQ(table(), before);
}

}  // namespace
}  // namespace pelmor::testing
