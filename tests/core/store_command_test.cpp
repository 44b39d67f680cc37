// Every store command that changes a row, against a statement that fails: the
// database's text is the command's error, and the table is as it was.
#include <gtest/gtest.h>

#include <string>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

// One row per store command that writes: the command and its JSON args, plus the SQL event and
// table where the planted trigger aborts; name becomes the generated test's name.
struct FaultCase {
  const char* name;
  const char* command;
  std::string args;   // JSON
  const char* event;  // the statement that fails: INSERT, UPDATE or DELETE
  const char* table;
};

class StoreCommandFault : public StoreTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    // Seeds one row in each table the cases touch; the args address these rows as id 1, and the
    // seeded project name Acme is what one upsert case merges into.
    exec("INSERT INTO entries (date, minutes, description, status) VALUES ('2026-03-04', 10, 'x', 'approved');"
         "INSERT INTO projects (name, client) VALUES ('Acme', 'Acme AS');"
         "INSERT INTO invoices (number, client, issue_date, due_date, status) VALUES (1, 'c', 'd', 'd', 'draft');");
  }

  // Whole table ordered by id, one "|"-joined string per row, so the state before and after the
  // command compares as two vectors.
  std::vector<std::string> dump(const std::string& table) { return rows("SELECT * FROM " + table + " ORDER BY id"); }
};

TEST_P(StoreCommandFault, fails_with_the_database_text_and_changes_nothing) {
  const FaultCase& c = GetParam();
  const auto before = dump(c.table);
  // The condition "1" is always true, so every statement of that event on the table aborts; the
  // command must return the database's text unchanged and leave every row as captured in before.
  plant_fault(c.event, c.table, "1");
  EXPECT_EQ(err(c.command, Json::parse(c.args)), "planted fault");
  EXPECT_EQ(dump(c.table), before);
}

// Project fields other than name and id, spliced after the name so one body serves all three
// upsert cases.
const std::string kProject =
    R"("client":"New","color":"#000000","keywords":"","billable":true,"min_minutes":0,"rate":0)";
// A complete invoice numbered 2, unlike the seeded invoice numbered 1; lines is a JSON array
// carried inside a string.
const std::string kInvoice =
    R"({"invoice":{"number":2,"client":"c","bill_to":"","issue_date":"d","due_date":"d","currency":"NOK",)"
    R"("vat_rate":25,"lines":"[]","subtotal":0,"vat":0,"total":0,"status":"draft"}})";

// upsert_project takes different statements by path: a new name is inserted, while the seeded name
// without an id and an explicit id both update, so each case plants its fault on the statement its
// path runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCommandFault,
    ::testing::Values(
        FaultCase{"delete_entry", "delete_entry", R"({"id":1})", "DELETE", "entries"},
        FaultCase{"set_entry_status", "set_entry_status", R"({"id":1,"status":"exported"})", "UPDATE", "entries"},
        FaultCase{"upsert_project_new_name", "upsert_project",
                  R"({"project":{"name":"Beta",)" + kProject + "}}", "INSERT", "projects"},
        FaultCase{"upsert_project_merging_into_its_name", "upsert_project",
                  R"({"project":{"name":"Acme",)" + kProject + "}}", "UPDATE", "projects"},
        FaultCase{"upsert_project_with_id", "upsert_project",
                  R"({"project":{"id":1,"name":"Acme",)" + kProject + "}}", "UPDATE",
                  "projects"},
        FaultCase{"delete_project", "delete_project", R"({"id":1})", "DELETE", "projects"},
        FaultCase{"insert_invoice", "insert_invoice", kInvoice, "INSERT", "invoices"},
        FaultCase{"set_invoice_status", "set_invoice_status", R"({"id":1,"status":"paid"})", "UPDATE", "invoices"},
        FaultCase{"delete_invoice", "delete_invoice", R"({"id":1})", "DELETE", "invoices"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::testing
