// Creating an invoice killed with SIGKILL at every statement boundary: a child
// process runs the editor's create against a copy of one file and kills itself
// at the k-th boundary; the file must then hold either nothing of the invoice or
// all of it, and the same number can never be stored twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/services.h"
#include "kill_fixture.h"
#include "state/app_state.h"
#include "support/temp_dir.h"
#include "support/test_core.h"

namespace pelmor::testing {
namespace {

using commands::Json;

constexpr int billed_entries = 5;

Json invoice(std::int64_t number) {
  return {{"number", number},   {"client", "Acme"},   {"bill_to", ""},        {"issue_date", "2026-03-31"},
          {"due_date", "2026-04-14"}, {"currency", "NOK"}, {"vat_rate", 25},   {"lines", "[]"},
          {"subtotal", 5000.0}, {"vat", 1250.0},       {"total", 6250.0},      {"status", "draft"}};
}

// What the editor sends to create invoice 1001 billing entries 1 … 5.
Json create_1001() {
  Json ids = Json::array();
  for (int id = 1; id <= billed_entries; ++id) ids.push_back(id);
  return {{"invoice", invoice(1001)}, {"entryIds", ids}};
}

// Entries 1 … 5 approved and billed by the create, entry 6 approved and not.
void seed(const std::string& path) {
  auto conn = open_or_fail(path);
  std::string sql = "INSERT INTO settings (key, value) VALUES ('invoice_next_number', '1001');";
  for (int id = 1; id <= billed_entries + 1; ++id) {
    sql += "INSERT INTO entries (date, minutes, description, status) VALUES ('2026-03-0" + std::to_string(id) +
           "', 60, 'work', 'approved');";
  }
  ASSERT_TRUE(conn.execute_batch(sql).ok());
}

TEST(InvoiceKill, a_create_killed_at_any_step_leaves_all_of_the_invoice_or_none) {
  TempDir dir;
  const std::string seeded = dir.file("seed.db");
  seed(seeded);

  const auto check = [](db::Connection conn) {
    const auto numbers = column(conn, "SELECT number FROM invoices");
    const auto exported = column(conn, "SELECT id FROM entries WHERE status = 'exported' ORDER BY id");
    const auto counter = column(conn, "SELECT value FROM settings WHERE key = 'invoice_next_number'");
    if (numbers.empty()) {
      EXPECT_EQ(exported, std::vector<std::string>{});
      EXPECT_EQ(counter, std::vector<std::string>{"1001"});
    } else {
      EXPECT_EQ(numbers, std::vector<std::string>{"1001"});
      EXPECT_EQ(exported, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
      EXPECT_EQ(counter, std::vector<std::string>{"1002"});
    }
    EXPECT_EQ(column(conn, "SELECT status FROM entries WHERE id = 6"), std::vector<std::string>{"approved"});

    // Creating again with what the counter says never stores a number twice, and
    // never bills the entries again once the first create went through.
    const bool created = !numbers.empty();
    AppState state(std::move(conn));
    commands::Services services;
    services.state = &state;
    commands::Dispatcher dispatcher(services);
    Json again = create_1001();
    again["invoice"]["number"] = std::stoll(counter.at(0));
    dispatcher.dispatch("create_invoice", again, [&](Result<commands::Value> r) {
      if (created) {
        EXPECT_EQ(r.ok() ? "stored" : r.error().message, "entries no longer approved: 1, 2, 3, 4, 5");
      } else {
        EXPECT_TRUE(r.ok()) << r.error().message;
      }
    });
    again["entryIds"] = {6};
    if (created) {
      dispatcher.dispatch("create_invoice", again, [](Result<commands::Value> r) {
        EXPECT_TRUE(r.ok()) << r.error().message;
      });
    }
    EXPECT_EQ(column(*state.conn.lock(), "SELECT COUNT(*) = COUNT(DISTINCT number) FROM invoices"),
              std::vector<std::string>{"1"});
  };
  const int completed_at = run_killed_at_each_boundary(seeded, "create_invoice", create_1001(), check);
  // The create ran through only after every boundary had been a kill point.
  EXPECT_GT(completed_at, 2 * (billed_entries + 4));
}

}  // namespace
}  // namespace pelmor::testing
