// The entry writer and the entry commands through the dispatcher:
// entries_for_date, upsert_entry, delete_entry, set_entry_status.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

class EntryCommands : public StoreTest {
 protected:
  // A complete entry with every field set; tests erase or change fields from this.
  static Json entry(const std::string& date = "2026-03-04") {
    return {{"date", date},          {"start_ts", 1000},   {"end_ts", 4600},        {"minutes", 60},
            {"project", "Acme"},     {"client", "Acme AS"}, {"description", "Work"}, {"billable", true},
            {"confidence", 0.75},    {"status", "approved"}, {"source", "rules"},    {"evidence", {"a", "b"}}};
  }

  // Every column in table order, one string per row; the expected rows show fields joined by | and
  // NULL for null.
  std::vector<std::string> table() {
    return rows("SELECT id, date, start_ts, end_ts, minutes, project, client, description, billable, "
                "confidence, status, source, evidence FROM entries ORDER BY id");
  }

  // The ids entries_for_date returns for the date, in its order.
  std::vector<std::int64_t> ids_for(const std::string& date) {
    std::vector<std::int64_t> ids;
    for (const auto& e : ok("entries_for_date", {{"date", date}})) ids.push_back(e["id"].get<std::int64_t>());
    return ids;
  }
};

TEST_F(EntryCommands, upsert_without_id_stores_every_field_and_returns_increasing_ids) {
  // The first id in an empty table is 1, and the new id is the reply.
  EXPECT_EQ(ok("upsert_entry", {{"entry", entry()}}), 1);
  Json bare = entry();
  bare.erase("start_ts");
  bare.erase("end_ts");
  bare.erase("evidence");
  bare["status"] = "suggested";
  // Leaving out start_ts, end_ts and evidence stores NULL, NULL and an empty JSON array.
  EXPECT_EQ(ok("upsert_entry", {{"entry", bare}}), 2);
  EXPECT_EQ(table(), (std::vector<std::string>{
                         R"(1|2026-03-04|1000|4600|60|Acme|Acme AS|Work|1|0.75|approved|rules|["a","b"])",
                         R"(2|2026-03-04|NULL|NULL|60|Acme|Acme AS|Work|1|0.75|suggested|rules|[])"}));
}

TEST_F(EntryCommands, a_deleted_highest_id_is_not_handed_out_again) {
  ok("upsert_entry", {{"entry", entry()}});
  // Removing the only, highest row must not free id 1.
  ok("delete_entry", {{"id", 1}});
  Json e = entry();
  e["id"] = nullptr;  // null reads as no id
  // AUTOINCREMENT skips the deleted id 1, so the next entry gets 2.
  EXPECT_EQ(ok("upsert_entry", {{"entry", e}}), 2);
}

TEST_F(EntryCommands, evidence_with_quotes_backslashes_and_line_breaks_round_trips) {
  Json e = entry();
  e["evidence"] = {"say \"hi\"", "C:\\path", "two\nlines", "tab\there", "æøå ✓"};
  ok("upsert_entry", {{"entry", e}});
  // Quotes, backslashes, control characters and non-ASCII text must come back exactly as written.
  EXPECT_EQ(ok("entries_for_date", {{"date", "2026-03-04"}})[0]["evidence"], e["evidence"]);
}

TEST_F(EntryCommands, upsert_with_id_overwrites_the_row_or_stores_nothing) {
  ok("upsert_entry", {{"entry", entry()}});
  Json edited = entry("2026-03-05");
  edited["id"] = 1;
  // A null start_ts overwrites the stored 1000 with NULL instead of keeping it.
  edited["start_ts"] = nullptr;
  edited["description"] = "Edited";
  edited["evidence"] = Json::array();
  edited["billable"] = false;
  EXPECT_EQ(ok("upsert_entry", {{"entry", edited}}), 1);
  EXPECT_EQ(table(), std::vector<std::string>{
                         R"(1|2026-03-05|NULL|4600|60|Acme|Acme AS|Edited|0|0.75|approved|rules|[])"});

  edited["id"] = 42;
  // An id with no row is returned as if stored, but nothing is inserted.
  EXPECT_EQ(ok("upsert_entry", {{"entry", edited}}), 42);
  EXPECT_EQ(table().size(), 1u);
}

TEST_F(EntryCommands, an_edit_keeps_an_exported_entry_exported_whatever_status_it_carries) {
  ok("upsert_entry", {{"entry", entry()}});
  ok("set_entry_status", {{"id", 1}, {"status", "exported"}});
  Json stale = entry();
  stale["id"] = 1;
  stale["description"] = "Edited from an old copy";
  for (const char* status : {"approved", "suggested"}) {
    stale["status"] = status;
    // Each edit takes the new description but keeps status exported, whatever status it carries.
    ok("upsert_entry", {{"entry", stale}});
    EXPECT_EQ(rows("SELECT description, status FROM entries"),
              std::vector<std::string>{"Edited from an old copy|exported"});
  }
  ok("set_entry_status", {{"id", 1}, {"status", "suggested"}});
  stale["status"] = "approved";
  ok("upsert_entry", {{"entry", stale}});
  // Once the row is no longer exported, an edit's status applies again.
  EXPECT_EQ(rows("SELECT status FROM entries"), std::vector<std::string>{"approved"});
}

TEST_F(EntryCommands, entries_for_date_orders_untimed_first_then_by_start_and_id) {
  exec("INSERT INTO entries (date, start_ts, minutes, description) VALUES "
       "('2026-03-04', 500, 1, 'x'), ('2026-03-04', NULL, 1, 'x'), ('2026-03-04', 100, 1, 'x'),"
       "('2026-03-04', 100, 1, 'x'), ('2026-03-05', 1, 1, 'x'), ('2026-3-4', 1, 1, 'x')");
  // SQLite sorts NULL first, so the untimed id 2 leads; ids 3 and 4 share start 100 and fall back
  // to id order.
  EXPECT_EQ(ids_for("2026-03-04"), (std::vector<std::int64_t>{2, 3, 4, 1}));
  // Dates match as exact text; 2026-3-04 equals no stored date.
  EXPECT_TRUE(ids_for("2026-3-04").empty());
  EXPECT_TRUE(ids_for("2026-01-01").empty());
}

struct EvidenceCase {
  // The raw text stored in evidence, and the lines expected back.
  const char* stored;
  std::vector<std::string> read;
};

class StoredEvidence : public EntryCommands, public ::testing::WithParamInterface<EvidenceCase> {};

TEST_P(StoredEvidence, reads_as_lines_only_when_exactly_an_array_of_strings) {
  {
    auto conn = core.conn();
    auto stmt = conn->prepare("INSERT INTO entries (date, minutes, description, evidence) VALUES ('d', 1, 'x', ?1)");
    ASSERT_TRUE(stmt.ok());
    // Binds the raw text as-is, bypassing the upsert's own JSON writing.
    ASSERT_TRUE(stmt->bind(1, std::string_view(GetParam().stored)).ok());
    ASSERT_TRUE(stmt->run().ok());
  }
  Json expected = GetParam().read;
  EXPECT_EQ(ok("entries_for_date", {{"date", "d"}})[0]["evidence"], expected);
}

// Only a complete JSON array made only of strings reads as lines. An object, an array with a
// number, trailing text, non-JSON and the empty string all read as an empty list, never as an
// error.
INSTANTIATE_TEST_SUITE_P(Cases, StoredEvidence,
                         ::testing::Values(EvidenceCase{"[]", {}}, EvidenceCase{"", {}},
                                           EvidenceCase{R"({"a":"b"})", {}},
                                           EvidenceCase{R"(["a",1])", {}},
                                           EvidenceCase{R"(["a"] x)", {}},
                                           EvidenceCase{"not json", {}},
                                           EvidenceCase{R"(["one","two"])", {"one", "two"}}));

TEST_F(EntryCommands, a_stored_value_of_the_wrong_kind_fails_the_whole_day) {
  exec("INSERT INTO entries (date, minutes, description) VALUES ('d', 1, 'fine');"
       "INSERT INTO entries (date, minutes, description, confidence) VALUES ('d', 1, 'bad', 'high')");
  // One bad row fails the whole day; index 9 is confidence's position in the entries columns.
  EXPECT_EQ(err("entries_for_date", {{"date", "d"}}), "Invalid column type Text at index: 9, name: confidence");
}

TEST_F(EntryCommands, set_entry_status_stores_any_text_and_missing_rows_are_no_error) {
  ok("upsert_entry", {{"entry", entry()}});
  ok("set_entry_status", {{"id", 1}, {"status", "archived"}});
  // An id with no row is not an error and adds no row.
  ok("set_entry_status", {{"id", 7}, {"status", "approved"}});
  EXPECT_EQ(rows("SELECT status FROM entries"), std::vector<std::string>{"archived"});
  ok("delete_entry", {{"id", 1}});
  // Deleting an id that is already gone is also not an error.
  ok("delete_entry", {{"id", 1}});
  EXPECT_TRUE(table().empty());
}

TEST_F(EntryCommands, a_database_error_is_the_command_error_and_changes_nothing) {
  ok("upsert_entry", {{"entry", entry()}});
  plant_fault("UPDATE", "entries", "1");
  Json edited = entry();
  edited["id"] = 1;
  edited["minutes"] = 5;
  // The failed update's message is the command error, and the row keeps its minutes of 60.
  EXPECT_EQ(err("upsert_entry", {{"entry", edited}}), "planted fault");
  EXPECT_EQ(err("set_entry_status", {{"id", 1}, {"status", "x"}}), "planted fault");
  plant_fault("INSERT", "entries", "1");
  // The insert path of upsert fails the same way and adds no second row.
  EXPECT_EQ(err("upsert_entry", {{"entry", entry()}}), "planted fault");
  // The one row keeps minutes 60 and status approved after all three failed commands.
  EXPECT_EQ(rows("SELECT id, minutes, status FROM entries"), std::vector<std::string>{"1|60|approved"});
}

TEST_F(EntryCommands, argument_errors_name_key_and_command) {
  Json e = entry();
  e["billable"] = 1;
  // A bad field inside the entry is reported under the entry argument, not the field's own key.
  EXPECT_EQ(err("upsert_entry", {{"entry", e}}),
            "invalid args `entry` for command `upsert_entry`: invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(err("set_entry_status", {{"id", 1}}),
            "invalid args `status` for command `set_entry_status`: command set_entry_status missing required key status");
}

}  // namespace
}  // namespace pelmor::testing
