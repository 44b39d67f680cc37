// get_settings and set_setting, with the six secret keys kept in the
// credential store (a fake here) and never in the settings table.
#include <gtest/gtest.h>

#include <string>

#include "commands/settings_commands.h"
#include "db/db.h"
#include "support/test_core.h"

namespace pelmor::commands {
namespace {

using testing::TestCore;

std::string reply_text(TestCore& core, std::string_view name, const Args& args = Json::object()) {
  return envelope(core.call(name, args));
}

Json set(std::string_view key, std::string_view value) { return Json{{"key", key}, {"value", value}}; }

// Every row of the settings table as "key=value;…", in key order.
std::string table_rows(TestCore& core) {
  auto conn = core.conn();
  auto stmt = conn->prepare("SELECT key, value FROM settings ORDER BY key");
  std::string out;
  while (*stmt->step()) out += *stmt->get_text(0) + "=" + *stmt->get_text(1) + ";";
  return out;
}

void exec(TestCore& core, const std::string& sql) {
  auto r = core.conn()->execute_batch(sql);
  ASSERT_TRUE(r.ok()) << r.error().message;
}

TEST(settings, a_new_store_has_no_settings) {
  TestCore core;
  EXPECT_EQ(reply_text(core, "get_settings"), R"({"ok":{}})");
}

TEST(settings, plain_keys_are_added_replaced_and_returned) {
  TestCore core;
  EXPECT_EQ(reply_text(core, "set_setting", set("rounding_minutes", "15")), R"({"ok":null})");
  ASSERT_TRUE(core.call("set_setting", set("rounding_minutes", "6")).ok());
  ASSERT_TRUE(core.call("set_setting", set("personal_keywords", "")).ok());
  ASSERT_TRUE(core.call("set_setting", set("not a known key", "ø \"x\"")).ok());
  EXPECT_EQ(table_rows(core), "not a known key=ø \"x\";personal_keywords=;rounding_minutes=6;");
  EXPECT_EQ(*core.call("get_settings"),
            (Json{{"rounding_minutes", "6"}, {"personal_keywords", ""}, {"not a known key", "ø \"x\""}}));
  EXPECT_TRUE(core.credentials.items.empty());
}

class SecretKey : public ::testing::TestWithParam<std::string_view> {};

TEST_P(SecretKey, lives_in_the_credential_store_only) {
  TestCore core;
  const std::string key(GetParam());
  ASSERT_TRUE(core.call("set_setting", set(key, "s3cret")).ok());
  EXPECT_EQ(table_rows(core), "");
  EXPECT_EQ(core.credentials.items.at(key), "s3cret");
  EXPECT_EQ(core.call("get_settings")->at(key), "s3cret");

  ASSERT_TRUE(core.call("set_setting", set(key, "")).ok());
  EXPECT_EQ(core.credentials.items.count(key), 0u);
  EXPECT_EQ(reply_text(core, "get_settings"), R"({"ok":{}})");
}

INSTANTIATE_TEST_SUITE_P(settings, SecretKey, ::testing::ValuesIn(kSecretSettingKeys));

TEST(settings, a_secret_left_in_the_table_moves_to_the_store_on_the_next_read) {
  TestCore core;
  ASSERT_TRUE(db::set_setting(*core.conn(), "google_refresh_token", "1//refresh").ok());
  ASSERT_TRUE(db::set_setting(*core.conn(), "biz_name", "Torqa").ok());
  EXPECT_EQ(*core.call("get_settings"), (Json{{"biz_name", "Torqa"}, {"google_refresh_token", "1//refresh"}}));
  EXPECT_EQ(table_rows(core), "biz_name=Torqa;");
  EXPECT_EQ(core.credentials.items.at("google_refresh_token"), "1//refresh");
}

TEST(settings, a_secret_the_store_refuses_to_take_over_stays_in_the_table_and_is_still_returned) {
  TestCore core;
  ASSERT_TRUE(db::set_setting(*core.conn(), "api_key", "sk-old").ok());
  core.credentials.set_error = "access denied";
  EXPECT_EQ(*core.call("get_settings"), (Json{{"api_key", "sk-old"}}));
  EXPECT_EQ(table_rows(core), "api_key=sk-old;");
}

TEST(settings, writing_a_secret_removes_a_row_left_from_before) {
  TestCore core;
  ASSERT_TRUE(db::set_setting(*core.conn(), "gateway_key", "old").ok());
  ASSERT_TRUE(core.call("set_setting", set("gateway_key", "new")).ok());
  EXPECT_EQ(table_rows(core), "");
  EXPECT_EQ(core.call("get_settings")->at("gateway_key"), "new");
}

TEST(settings, a_store_that_refuses_a_write_fails_the_command_and_nothing_is_written) {
  TestCore core;
  core.credentials.items["api_key"] = "sk-kept";
  core.credentials.set_error = "The name org.freedesktop.secrets was not provided by any .service files";
  EXPECT_EQ(reply_text(core, "set_setting", set("api_key", "sk-new")),
            R"({"err":"The name org.freedesktop.secrets was not provided by any .service files"})");
  core.credentials.remove_error = "access denied";
  EXPECT_EQ(reply_text(core, "set_setting", set("api_key", "")), R"({"err":"access denied"})");
  EXPECT_EQ(core.credentials.items.at("api_key"), "sk-kept");
  EXPECT_EQ(table_rows(core), "");
}

TEST(settings, a_secret_that_cannot_be_read_is_left_out) {
  TestCore core;
  core.credentials.items["api_key"] = "sk-1";
  ASSERT_TRUE(core.call("set_setting", set("ai_model", "m")).ok());
  core.credentials.get_error = "locked";
  EXPECT_EQ(reply_text(core, "get_settings"), R"({"ok":{"ai_model":"m"}})");
}

TEST(settings, database_errors_are_the_commands_error_text) {
  TestCore core;
  exec(core, "CREATE TRIGGER frozen BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'frozen'); END");
  EXPECT_EQ(reply_text(core, "set_setting", set("biz_name", "x")), R"({"err":"frozen"})");
  exec(core, "DROP TRIGGER frozen; INSERT INTO settings (key, value) VALUES ('biz_vat_rate', x'3235')");
  EXPECT_EQ(reply_text(core, "get_settings"),
            R"({"err":"Invalid column type Blob at index: 1, name: value"})");
}

}  // namespace
}  // namespace pelmor::commands
