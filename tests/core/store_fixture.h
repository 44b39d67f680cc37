#pragma once
// What the store command tests share: the core behind the dispatcher, rows
// arranged and read back with plain SQL, and faults planted with triggers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/test_core.h"

namespace pelmor::testing {

class StoreTest : public ::testing::Test {
 protected:
  using Json = commands::Json;
  using Value = commands::Value;

  // The command's value; a failure fails the test with the command's text.
  Value ok(std::string_view name, const Json& args = Json::object()) {
    auto reply = core.call(name, args);
    EXPECT_TRUE(reply.ok()) << name << ": " << (reply.ok() ? "" : reply.error().message);
    return reply.ok() ? *reply : Value();
  }

  // The command's error text; a success fails the test.
  std::string err(std::string_view name, const Json& args = Json::object()) {
    auto reply = core.call(name, args);
    EXPECT_FALSE(reply.ok()) << name << " succeeded with " << (reply.ok() ? reply->dump() : "");
    return reply.ok() ? "" : reply.error().message;
  }

  void exec(const std::string& sql) {
    auto r = core.conn()->execute_batch(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message;
  }

  // Every row of sql, columns joined by "|" (NULL as "NULL").
  std::vector<std::string> rows(const std::string& sql) {
    auto conn = core.conn();
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(conn->handle(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::vector<std::string> out;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (c) row += "|";
        const auto* text = sqlite3_column_text(stmt, c);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    return out;
  }

  // Makes every `event` (INSERT, UPDATE, DELETE) on table whose row matches
  // `when` (over NEW, or OLD for DELETE) abort with the text "planted fault".
  void plant_fault(const std::string& event, const std::string& table, const std::string& when) {
    exec("CREATE TRIGGER fault_" + table + "_" + event + " BEFORE " + event + " ON " + table +
         " WHEN " + when + " BEGIN SELECT RAISE(ABORT, 'planted fault'); END;");
  }

  TestCore core;
};

}  // namespace pelmor::testing
