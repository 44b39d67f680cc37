// list_projects, upsert_project and delete_project through the dispatcher.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

// Fixture on StoreTest whose commands run through the dispatcher. Its two helpers build a full
// project argument and read the projects table back for comparison.
class ProjectCommands : public StoreTest {
 protected:
  // Every field the command needs is filled, so a test can erase or overwrite one member to
  // isolate its effect. The rate 1500.5 also checks that a fraction survives storage.
  static Json project(const std::string& name, const std::string& client = "Client") {
    return {{"name", name}, {"client", client}, {"color", "#112233"}, {"keywords", "k"},
            {"billable", true}, {"min_minutes", 15}, {"rate", 1500.5}};
  }

  // Each row comes back as its columns joined by "|", in id order, so a whole-table expectation is
  // one stable list of strings.
  std::vector<std::string> table() {
    return rows("SELECT id, name, client, color, keywords, billable, min_minutes, rate FROM projects ORDER BY id");
  }
};

TEST_F(ProjectCommands, upsert_without_id_merges_into_the_project_of_the_same_name) {
  const Value first = ok("upsert_project", {{"project", project("Acme")}});
  Json again = project("Acme", "Other");
  again["color"] = "#445566";
  again["keywords"] = "x, y";
  again["billable"] = false;
  again["min_minutes"] = 30;
  again.erase("rate");  // absent reads as 0
  // A second upsert of "Acme" without an id returns the first id. Every column, client included,
  // takes the new values instead of a second row being added.
  EXPECT_EQ(ok("upsert_project", {{"project", again}}), first);
  // false is stored as 0 and the erased rate as 0.0.
  EXPECT_EQ(table(), std::vector<std::string>{"1|Acme|Other|#445566|x, y|0|30|0.0"});

  // Names differing only in case are two projects.
  EXPECT_GT(ok("upsert_project", {{"project", project("acme")}}), first);
  EXPECT_EQ(rows("SELECT name FROM projects ORDER BY id"), (std::vector<std::string>{"Acme", "acme"}));
}

TEST_F(ProjectCommands, upsert_with_id_overwrites_that_row_or_changes_nothing) {
  ok("upsert_project", {{"project", project("Acme")}});
  Json renamed = project("Beta");
  renamed["id"] = 1;
  // With id 1 the row is overwritten in place, name included, and the same id comes back.
  EXPECT_EQ(ok("upsert_project", {{"project", renamed}}), 1);
  EXPECT_EQ(table(), std::vector<std::string>{"1|Beta|Client|#112233|k|1|15|1500.5"});

  Json missing = project("Ghost");
  missing["id"] = 99;
  // Id 99 is echoed back although no row has it, and no row is created.
  EXPECT_EQ(ok("upsert_project", {{"project", missing}}), 99);
  EXPECT_EQ(table().size(), 1u);
}

TEST_F(ProjectCommands, renaming_onto_another_name_fails_and_keeps_the_old_name) {
  ok("upsert_project", {{"project", project("A")}});
  ok("upsert_project", {{"project", project("B")}});
  Json clash = project("B");
  clash["id"] = 1;
  // Row 1 cannot take the name B that row 2 holds. The database's unique-constraint text passes
  // through unchanged and the rename is not applied.
  EXPECT_EQ(err("upsert_project", {{"project", clash}}), "UNIQUE constraint failed: projects.name");
  EXPECT_EQ(rows("SELECT name FROM projects ORDER BY id"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ProjectCommands, upsert_without_id_fails_when_the_name_is_not_there_to_read_back) {
  // The trigger deletes each row right after it is inserted. The command's read-back by name then
  // finds nothing and must report that instead of returning an id.
  exec("CREATE TRIGGER vanish AFTER INSERT ON projects BEGIN DELETE FROM projects WHERE id = NEW.id; END;");
  EXPECT_EQ(err("upsert_project", {{"project", project("Acme")}}),
            "the project Acme is not in the table after its upsert");
}

TEST_F(ProjectCommands, list_is_in_byte_order_and_reads_any_nonzero_billable_as_true) {
  EXPECT_EQ(ok("list_projects"), Value::array());
  // Byte order puts "Zeta" (0x5A) before "alpha" (0x61), and "Éclair" last, since its UTF-8 lead
  // byte is 0xC3.
  exec("INSERT INTO projects (name, billable, rate) VALUES ('alpha', 2, 3), ('Zeta', 0, 0.5), ('Éclair', 1, 0)");
  const Value list = ok("list_projects");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "Zeta");
  EXPECT_EQ(list[1]["name"], "alpha");
  EXPECT_EQ(list[2]["name"], "Éclair");
  EXPECT_EQ(list[1]["billable"], true);
  EXPECT_EQ(list[1]["rate"], 3.0);  // a stored integer reads as a number
  // Columns left out of the INSERT read as empty text and 0. The keys come out in the record's
  // declared order.
  EXPECT_EQ(list[0].dump(),
            R"({"id":2,"name":"Zeta","client":"","color":"","keywords":"","billable":false,"min_minutes":0,"rate":0.5})");
}

TEST_F(ProjectCommands, a_row_of_the_wrong_kind_fails_the_whole_list) {
  exec("INSERT INTO projects (name) VALUES ('ok'); INSERT INTO projects (name, min_minutes) VALUES ('bad', 'ten')");
  // The text 'ten' stays text in min_minutes. Counting id as 0, min_minutes is column 6. One bad
  // row fails the whole command rather than being skipped.
  EXPECT_EQ(err("list_projects"), "Invalid column type Text at index: 6, name: min_minutes");
}

TEST_F(ProjectCommands, delete_leaves_entries_naming_the_project) {
  ok("upsert_project", {{"project", project("Acme")}});
  // Entries name their project as text, so deleting the project leaves this row untouched.
  exec("INSERT INTO entries (date, minutes, project, description) VALUES ('2026-01-02', 30, 'Acme', 'work')");
  ok("delete_project", {{"id", 1}});
  ok("delete_project", {{"id", 1}});  // no such row: no error
  EXPECT_TRUE(table().empty());
  EXPECT_EQ(rows("SELECT project FROM entries"), std::vector<std::string>{"Acme"});
}

TEST_F(ProjectCommands, a_project_missing_a_field_is_refused_before_anything_runs) {
  Json partial = project("Acme");
  partial.erase("keywords");
  // The missing member is reported with the argument's name before any SQL runs, so the table
  // stays empty.
  EXPECT_EQ(err("upsert_project", {{"project", partial}}),
            "invalid args `project` for command `upsert_project`: missing field `keywords`");
  EXPECT_TRUE(table().empty());
}

}  // namespace
}  // namespace pelmor::testing
