// get_settings and set_setting, with the six secret keys kept in the
// credential store (a fake here) and never in the settings table.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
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

// A read queued behind a write of the same secret (a keyring prompt holds both)
// must not move the older file's row back over the newly written value.
TEST(settings, a_read_queued_behind_a_secret_write_keeps_the_written_value) {
  using namespace std::chrono_literals;
  for (std::string written : {"sk-new", ""}) {
    TestCore core;
    ASSERT_TRUE(db::set_setting(*core.conn(), "api_key", "sk-old").ok());
    core.credentials.hold();
    std::promise<Result<Value>> wrote, read;
    core.dispatcher->dispatch("set_setting", set("api_key", written),
                              [&](Result<Value> r) { wrote.set_value(std::move(r)); });
    core.dispatcher->dispatch("get_settings", Json::object(),
                              [&](Result<Value> r) { read.set_value(std::move(r)); });
    core.credentials.release();
    auto wrote_reply = wrote.get_future();
    auto read_reply = read.get_future();
    ASSERT_EQ(read_reply.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(wrote_reply.get().ok());
    auto settings = read_reply.get();
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    if (written.empty()) {
      EXPECT_FALSE(settings->contains("api_key")) << "a removed key came back";
      EXPECT_FALSE(core.credentials.items.contains("api_key"));
    } else {
      EXPECT_EQ(settings->at("api_key"), written);
      EXPECT_EQ(core.credentials.items.at("api_key"), written);
    }
    EXPECT_EQ(table_rows(core), "");
  }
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

TEST(settings, a_secret_with_a_nul_is_refused_and_nothing_is_stored) {
  TestCore core;
  EXPECT_EQ(reply_text(core, "set_setting", set("api_key", std::string("sk-a\0b", 6))),
            R"({"err":"a credential may not contain a NUL character"})");
  EXPECT_TRUE(core.credentials.items.empty());
  EXPECT_EQ(table_rows(core), "");
}

// A keyring prompt waiting for the user (a held store) holds up neither the
// caller, nor other commands, nor the database lock the sampler needs.
struct PromptCase {
  const char* name;
  const char* old_row;  // an older file's secret row, or nullptr
  const char* command;
  Json args;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class KeyringPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(KeyringPrompt, leaves_the_caller_the_lock_and_other_commands_free) {
  using namespace std::chrono_literals;
  const PromptCase& c = GetParam();
  TestCore core;
  if (c.old_row) {
    ASSERT_TRUE(db::set_setting(*core.conn(), "api_key", c.old_row).ok());
  }
  core.credentials.hold();
  std::promise<Result<Value>> reply;
  auto dispatched = std::async(std::launch::async, [&] {
    core.dispatcher->dispatch(c.command, c.args, [&](Result<Value> r) { reply.set_value(std::move(r)); });
  });
  const bool returned = dispatched.wait_for(2s) == std::future_status::ready;
  auto others = std::async(std::launch::async, [&] {
    return core.call("set_setting", set("biz_name", "Torqa")).ok() &&
           core.call("get_spans", Json{{"startTs", 0}, {"endTs", 10}}).ok() &&
           core.conn()->execute_batch("INSERT INTO spans (start_ts, end_ts, app, title, idle) "
                                      "VALUES (1, 6, 'Editor', 'x', 0)").ok();
  });
  const bool others_done = others.wait_for(2s) == std::future_status::ready;
  auto settled = reply.get_future();
  const bool waited = settled.wait_for(0s) == std::future_status::timeout;
  core.credentials.release();

  EXPECT_TRUE(returned) << "the call waited for the prompt";
  EXPECT_TRUE(others_done) << "other commands waited for the prompt";
  EXPECT_TRUE(others.get());
  EXPECT_TRUE(waited) << "the command answered before the prompt was done";
  ASSERT_EQ(settled.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(settled.get().ok());
  EXPECT_EQ(core.credentials.items.at("api_key"), "sk-new");
  EXPECT_EQ(table_rows(core), "biz_name=Torqa;");
}

INSTANTIATE_TEST_SUITE_P(
    settings, KeyringPrompt,
    ::testing::Values(PromptCase{"saving_a_secret", nullptr, "set_setting", set("api_key", "sk-new")},
                      PromptCase{"moving_an_older_files_secret", "sk-new", "get_settings", Json::object()}),
    [](const auto& info) { return std::string(info.param.name); });

// A secret row leaving the table leaves the file's bytes too (the database and
// its write-ahead log), also where SQLite does not overwrite deleted rows.
struct EraseCase {
  const char* name;
  bool secure_delete_default;
  const char* command;
  Json args;
};
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.name; }

class SecretRowErased : public ::testing::TestWithParam<EraseCase> {};

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(SecretRowErased, from_the_files_bytes) {
  const EraseCase& c = GetParam();
  TestCore core;
  const std::string secret = "sk-ant-0ld-f1le-5ecret";
  exec(core, c.secure_delete_default ? "PRAGMA secure_delete = 1" : "PRAGMA secure_delete = 0");
  ASSERT_TRUE(db::set_setting(*core.conn(), "biz_name", "Torqa").ok());
  ASSERT_TRUE(db::set_setting(*core.conn(), "api_key", secret).ok());
  exec(core, "PRAGMA wal_checkpoint(TRUNCATE)");  // an older file: the row is in the database itself
  ASSERT_TRUE(db::set_setting(*core.conn(), "rounding_minutes", "15").ok());  // and the log is in use
  ASSERT_NE(file_bytes(core.db_path).find(secret), std::string::npos);

  ASSERT_TRUE(core.call(c.command, c.args).ok());
  EXPECT_EQ(table_rows(core), "biz_name=Torqa;rounding_minutes=15;");
  EXPECT_EQ(file_bytes(core.db_path).find(secret), std::string::npos);
  EXPECT_EQ(file_bytes(core.db_path + "-wal").find(secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    settings, SecretRowErased,
    ::testing::Values(EraseCase{"moved_on_read", true, "get_settings", Json::object()},
                      EraseCase{"moved_on_read_without_secure_delete", false, "get_settings", Json::object()},
                      EraseCase{"replaced", false, "set_setting", set("api_key", "sk-new")},
                      EraseCase{"removed", false, "set_setting", set("api_key", "")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::commands
