// The invoice commands through the dispatcher.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

class InvoiceCommands : public StoreTest {
 protected:
  static Json invoice(std::int64_t number, const std::string& client = "Acme") {
    return {{"number", number},        {"client", client},   {"bill_to", "Acme AS\nStreet 1"},
            {"issue_date", "2026-03-01"}, {"due_date", "2026-03-15"}, {"currency", "NOK"},
            {"vat_rate", 25},          {"lines", R"([{"d":"x","a":100}])"}, {"subtotal", 100.0},
            {"vat", 25.0},             {"total", 125.0},     {"status", "draft"}};
  }

  std::vector<std::string> table() { return rows("SELECT id, number, client, status, total FROM invoices ORDER BY id"); }
};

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
  EXPECT_EQ(list[0].dump(),
            R"({"id":3,"number":1002,"client":"Acme","bill_to":"Acme AS\nStreet 1","issue_date":"2026-03-01",)"
            R"("due_date":"2026-03-15","currency":"NOK","vat_rate":25.0,"lines":"[{\"d\":\"x\",\"a\":100}]",)"
            R"("subtotal":100.0,"vat":25.0,"total":125.0,"status":"draft"})");
}

TEST_F(InvoiceCommands, update_overwrites_every_column_or_refuses_without_an_id) {
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  Json changed = invoice(2002, "Renamed");
  changed["id"] = 1;
  changed["status"] = "sent";
  changed["total"] = 99.5;
  ok("update_invoice", {{"invoice", changed}});
  EXPECT_EQ(table(), std::vector<std::string>{"1|2002|Renamed|sent|99.5"});

  changed["id"] = 9;  // no such row: nothing changes, no error
  changed["client"] = "Nobody";
  ok("update_invoice", {{"invoice", changed}});
  EXPECT_EQ(err("update_invoice", {{"invoice", invoice(3)}}), "cannot update an invoice without an id");
  EXPECT_EQ(table(), std::vector<std::string>{"1|2002|Renamed|sent|99.5"});
}

TEST_F(InvoiceCommands, status_and_delete_accept_any_text_and_missing_rows) {
  ok("insert_invoice", {{"invoice", invoice(1001)}});
  ok("set_invoice_status", {{"id", 1}, {"status", "whatever"}});
  ok("set_invoice_status", {{"id", 2}, {"status", "paid"}});
  EXPECT_EQ(table(), std::vector<std::string>{"1|1001|Acme|whatever|125.0"});
  ok("delete_invoice", {{"id", 1}});
  ok("delete_invoice", {{"id", 1}});
  EXPECT_EQ(ok("list_invoices"), Value::array());
}

TEST_F(InvoiceCommands, a_stored_value_of_the_wrong_kind_fails_the_list) {
  exec("INSERT INTO invoices (number, client, issue_date, due_date) VALUES ('ten', 'c', 'd', 'd')");
  EXPECT_EQ(err("list_invoices"), "Invalid column type Text at index: 1, name: number");
}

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
