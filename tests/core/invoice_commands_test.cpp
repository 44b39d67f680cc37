// The invoice commands through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

// Fixture over StoreTest whose helpers build invoice arguments and read tables back as rows joined
// by '|', such as "1|1001|Acme|draft|125.0", so each test compares a whole table in one
// expectation.
class InvoiceCommands : public StoreTest {
 protected:
  // Fills every field the invoice commands decode. Tests copy it and change single fields. `lines`
  // is a JSON string, not an array. `vat_rate` goes in as the integer 25 and is listed back as
  // 25.0.
  static Json invoice(std::int64_t number, const std::string& client = "Acme") {
    return {{"number", number},        {"client", client},   {"bill_to", "Acme AS\nStreet 1"},
            {"issue_date", "2026-03-01"}, {"due_date", "2026-03-15"}, {"currency", "NOK"},
            {"vat_rate", 25},          {"lines", R"([{"d":"x","a":100}])"}, {"subtotal", 100.0},
            {"vat", 25.0},             {"total", 125.0},     {"status", "draft"}};
  }

  // Ordering by id lets tests check which insert produced which row. Total reads back as text with
  // its decimal, for example "125.0".
  std::vector<std::string> table() { return rows("SELECT id, number, client, status, total FROM invoices ORDER BY id"); }

  // Entries 1 … 4: approved, approved, dismissed, approved.
  void four_entries() {
    // The tests rely on these four rows getting ids 1 … 4 in this order.
    exec("INSERT INTO entries (date, minutes, description, status) VALUES "
         "('2026-03-02', 60, 'a', 'approved'), ('2026-03-03', 30, 'b', 'approved'),"
         "('2026-03-03', 15, 'c', 'dismissed'), ('2026-03-04', 45, 'd', 'approved')");
  }
  std::vector<std::string> statuses() { return rows("SELECT id, status FROM entries ORDER BY id"); }
  // An empty vector means the counter key is absent. That is the state before the first create in
  // the first test.
  std::vector<std::string> counter() { return rows("SELECT value FROM settings WHERE key = 'invoice_next_number'"); }
};

// create_invoice returns the new row id. It turns only the listed entries to exported and sets the
// counter to one past the number: 1001 gives "1002".
TEST_F(InvoiceCommands, create_stores_the_invoice_marks_its_approved_entries_and_advances_the_number) {
  four_entries();
  EXPECT_EQ(ok("create_invoice", {{"invoice", invoice(1001)}, {"entryIds", {1, 2}}}), 1);
  EXPECT_EQ(table(), std::vector<std::string>{"1|1001|Acme|draft|125.0"});
  EXPECT_EQ(statuses(), (std::vector<std::string>{"1|exported", "2|exported", "3|dismissed", "4|approved"}));
  EXPECT_EQ(counter(), std::vector<std::string>{"1002"});

  // A number above the counter moves it forward to that number plus one, leaving 1002 … 1499
  // unused.
  EXPECT_EQ(ok("create_invoice", {{"invoice", invoice(1500)}, {"entryIds", Json::array()}}), 2);
  EXPECT_EQ(counter(), std::vector<std::string>{"1501"});
  // A lower number fills a gap and leaves the counter where it was.
  EXPECT_EQ(ok("create_invoice", {{"invoice", invoice(10)}, {"entryIds", Json::array()}}), 3);
  EXPECT_EQ(counter(), std::vector<std::string>{"1501"});
}

// The seeded counter is 1001. Entry 1 is already billed by invoice 1001 before the cases run, so
// each refused case must leave one invoice, the same statuses and the counter at 1002.
TEST_F(InvoiceCommands, create_refuses_entries_that_are_not_approved_and_changes_nothing) {
  four_entries();
  exec("INSERT INTO settings (key, value) VALUES ('invoice_next_number', '1001')");
  ok("create_invoice", {{"invoice", invoice(1001)}, {"entryIds", {1}}});
  const auto before = statuses();
  struct Case {
    Json ids;
    std::string error;
  };
  // Every id that is not an approved entry is named: dismissed, missing or already exported. A
  // repeated id is refused with its own message even though entries 2 and 4 are approved.
  for (const Case& c : {
           Case{{1}, "entries no longer approved: 1"},  // billed by 1001 already
           Case{{2, 3, 9, 4}, "entries no longer approved: 3, 9"},  // dismissed; no such entry
           Case{{2, 4, 2}, "entry 2 is listed twice"},
       }) {
    // Tags any failure with the ids of the case that produced it.
    SCOPED_TRACE(c.ids.dump());
    EXPECT_EQ(err("create_invoice", {{"invoice", invoice(1002)}, {"entryIds", c.ids}}), c.error);
    EXPECT_EQ(table().size(), 1u);
    EXPECT_EQ(statuses(), before);
    EXPECT_EQ(counter(), std::vector<std::string>{"1002"});
  }
  // Entries 2 and 4 are still approved after three refusals. The new invoice gets id 2, so no row
  // from a refused create remains.
  EXPECT_EQ(ok("create_invoice", {{"invoice", invoice(1002)}, {"entryIds", {2, 4}}}), 2);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"1|exported", "2|exported", "3|dismissed", "4|exported"}));
}

// Twenty threads with distinct numbers 2000 … 2019 all bill entries 1, 2 and 4. The test does not
// fix which thread wins, only that exactly one does and the rest find all three entries exported.
TEST_F(InvoiceCommands, twenty_editors_creating_at_once_bill_each_entry_once) {
  four_entries();
  std::vector<std::string> replies(20);
  std::vector<std::thread> editors;
  for (int i = 0; i < 20; ++i) {
    // `i` is captured by value and each thread writes only `replies[i]`, so the threads never
    // share a slot.
    editors.emplace_back([&, i] {
      const Json args = {{"invoice", invoice(2000 + i)}, {"entryIds", {1, 2, 4}}};
      auto reply = core.call("create_invoice", args);
      replies[i] = reply.ok() ? "created" : reply.error().message;
    });
  }
  for (auto& editor : editors) editor.join();
  EXPECT_EQ(std::count(replies.begin(), replies.end(), "created"), 1);
  EXPECT_EQ(std::count(replies.begin(), replies.end(), "entries no longer approved: 1, 2, 4"), 19);
  EXPECT_EQ(table().size(), 1u);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"1|exported", "2|exported", "3|dismissed", "4|exported"}));
}

// insert_invoice stores a duplicate number without complaint. create_invoice refuses a number
// already stored, leaving the counter at 1001 even though that number is taken.
TEST_F(InvoiceCommands, create_refuses_a_stored_number_and_changes_nothing) {
  four_entries();
  // A file that already holds two invoices with one number keeps and lists both.
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  ok("insert_invoice", {{"invoice", invoice(1001, "Beta")}});
  exec("INSERT INTO settings (key, value) VALUES ('invoice_next_number', '1001')");

  EXPECT_EQ(err("create_invoice", {{"invoice", invoice(1001)}, {"entryIds", {1, 2}}}),
            "invoice number 1001 is already in use");
  EXPECT_EQ(table(), (std::vector<std::string>{"1|1001|Acme|draft|125.0", "2|1001|Beta|draft|125.0"}));
  EXPECT_EQ(statuses(), (std::vector<std::string>{"1|approved", "2|approved", "3|dismissed", "4|approved"}));
  EXPECT_EQ(counter(), std::vector<std::string>{"1001"});

  // With 1002 free the create succeeds as id 3. The list then shows both 1001 rows and the new
  // one.
  EXPECT_EQ(ok("create_invoice", {{"invoice", invoice(1002)}, {"entryIds", {1}}}), 3);
  EXPECT_EQ(ok("list_invoices").size(), 3u);
}

// Each case plants a trigger that raises "planted fault" on one write that create performs. The
// create must roll back every earlier write: no invoice, entries 1 and 2 still approved, counter
// still 1001.
TEST_F(InvoiceCommands, a_failing_step_of_create_undoes_the_steps_before_it) {
  four_entries();
  exec("INSERT INTO settings (key, value) VALUES ('invoice_next_number', '1001')");
  struct Fault {
    const char* event;
    const char* table;
    const char* when;
  };
  // "NEW.id = 2" lets entry 1's update succeed and fails on entry 2, so an update that already
  // went through must be undone.
  for (const Fault& f : {Fault{"INSERT", "invoices", "1"}, Fault{"UPDATE", "entries", "NEW.id = 2"},
                         Fault{"INSERT", "settings", "1"}, Fault{"UPDATE", "settings", "1"}}) {
    SCOPED_TRACE(std::string(f.event) + " " + f.table);
    plant_fault(f.event, f.table, f.when);
    EXPECT_EQ(err("create_invoice", {{"invoice", invoice(1001)}, {"entryIds", {1, 2}}}), "planted fault");
    EXPECT_EQ(table(), std::vector<std::string>{});
    EXPECT_EQ(statuses(), (std::vector<std::string>{"1|approved", "2|approved", "3|dismissed", "4|approved"}));
    EXPECT_EQ(counter(), std::vector<std::string>{"1001"});
    // The trigger is named fault_<table>_<event>. Dropping it keeps each fault out of the cases
    // after it.
    exec(std::string("DROP TRIGGER fault_") + f.table + "_" + f.event);
  }
  // Argument types are checked while decoding, before any statement runs: a string id is refused
  // even when its text is a valid number.
  EXPECT_EQ(err("create_invoice", {{"invoice", invoice(1001)}, {"entryIds", {"1"}}}),
            "invalid args `entryIds` for command `create_invoice`: invalid type: string \"1\", expected i64");
}

// The given id 50 is dropped and rows number 1, 2, 3. The list orders by number descending. The
// order of the two 1001 rows is not checked.
TEST_F(InvoiceCommands, insert_ignores_a_given_id_and_keeps_duplicate_numbers) {
  Json with_id = invoice(1001);
  with_id["id"] = 50;
  EXPECT_EQ(ok("insert_invoice", {{"invoice", with_id}}), 1);
  EXPECT_EQ(ok("insert_invoice", {{"invoice", invoice(1001, "Beta")}}), 2);
  EXPECT_EQ(ok("insert_invoice", {{"invoice", invoice(1002)}}), 3);

  const Value list = ok("list_invoices");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["number"], 1002);
  EXPECT_EQ(list[1]["number"], 1001);
  EXPECT_EQ(list[2]["number"], 1001);
  // Pins the listed field order and types: `vat_rate` as a float and `lines` as the string it was
  // stored as.
  EXPECT_EQ(list[0].dump(),
            R"({"id":3,"number":1002,"client":"Acme","bill_to":"Acme AS\nStreet 1","issue_date":"2026-03-01",)"
            R"("due_date":"2026-03-15","currency":"NOK","vat_rate":25.0,"lines":"[{\"d\":\"x\",\"a\":100}]",)"
            R"("subtotal":100.0,"vat":25.0,"total":125.0,"status":"draft"})");
}

// update_invoice rewrites every column from the argument, number and client included, and matches
// the row by `id` alone.
TEST_F(InvoiceCommands, update_overwrites_every_column_or_refuses_without_an_id) {
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  Json changed = invoice(2002, "Renamed");
  changed["id"] = 1;
  changed["status"] = "sent";
  changed["total"] = 99.5;
  ok("update_invoice", {{"invoice", changed}});
  EXPECT_EQ(table(), std::vector<std::string>{"1|2002|Renamed|sent|99.5"});

  // An id with no row updates nothing and still reports success, as the unchanged table below
  // confirms.
  changed["id"] = 9;  // no such row: nothing changes, no error
  changed["client"] = "Nobody";
  ok("update_invoice", {{"invoice", changed}});
  EXPECT_EQ(err("update_invoice", {{"invoice", invoice(3)}}), "cannot update an invoice without an id");
  EXPECT_EQ(table(), std::vector<std::string>{"1|2002|Renamed|sent|99.5"});
}

// Neither command checks the status text or whether the row exists. Deleting twice succeeds.
TEST_F(InvoiceCommands, status_and_delete_accept_any_text_and_missing_rows) {
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  ok("set_invoice_status", {{"id", 1}, {"status", "whatever"}});
  ok("set_invoice_status", {{"id", 2}, {"status", "paid"}});
  EXPECT_EQ(table(), std::vector<std::string>{"1|1001|Acme|whatever|125.0"});
  ok("delete_invoice", {{"id", 1}});
  ok("delete_invoice", {{"id", 1}});
  EXPECT_EQ(ok("list_invoices"), Value::array());
}

// One row whose number column holds text fails the whole list. Index 1 is `number`, counting from
// `id` at 0.
TEST_F(InvoiceCommands, a_stored_value_of_the_wrong_kind_fails_the_list) {
  exec("INSERT INTO invoices (number, client, issue_date, due_date) VALUES ('ten', 'c', 'd', 'd')");
  EXPECT_EQ(err("list_invoices"), "Invalid column type Text at index: 1, name: number");
}

// The trigger's message comes back as the command's error. A missing `status` is refused while
// decoding, so neither call leaves a trace in the table.
TEST_F(InvoiceCommands, a_failing_statement_is_the_error_and_changes_nothing) {
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  plant_fault("UPDATE", "invoices", "1");
  Json changed = invoice(5);
  changed["id"] = 1;
  EXPECT_EQ(err("update_invoice", {{"invoice", changed}}), "planted fault");
  Json no_status = invoice(5);
  no_status.erase("status");
  EXPECT_EQ(err("insert_invoice", {{"invoice", no_status}}),
            "invalid args `invoice` for command `insert_invoice`: missing field `status`");
  EXPECT_EQ(table(), std::vector<std::string>{"1|1001|Acme|draft|125.0"});
}

}  // namespace
}  // namespace pelmor::testing
