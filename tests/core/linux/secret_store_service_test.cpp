// The Secret Service store against a real service: gnome-keyring on a private
// session bus with a throw-away keyring (tests/support/with_secret_service).
// Run directly, without that wrapper, it skips rather than touch a real keyring.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "db/db.h"
#include "platform/linux/secret_store.h"
#include "support/test_core.h"

namespace pelmor::platform::linux_impl {
namespace {

class SecretServiceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* service = std::getenv("PELMOR_SECRET_SERVICE");
    if (service == nullptr || std::string(service) != "private") {
      GTEST_SKIP() << "needs the private Secret Service of tests/support/with_secret_service";
    }
  }

  std::string get_or_fail(std::string_view key) {
    auto got = store.get(key);
    if (!got) return "error: " + got.error().message;
    return got->value_or("<none>");
  }

  SecretStore store;
};

TEST_F(SecretServiceStore, adds_replaces_reads_and_removes_one_item_per_key) {
  EXPECT_EQ(get_or_fail("api_key"), "<none>");
  ASSERT_TRUE(store.set("api_key", "sk-first").ok());
  ASSERT_TRUE(store.set("gateway_key", "gw-1").ok());
  EXPECT_EQ(get_or_fail("api_key"), "sk-first");
  ASSERT_TRUE(store.set("api_key", "sk-second").ok());
  EXPECT_EQ(get_or_fail("api_key"), "sk-second");
  EXPECT_EQ(get_or_fail("gateway_key"), "gw-1");

  ASSERT_TRUE(store.remove("api_key").ok());
  EXPECT_EQ(get_or_fail("api_key"), "<none>");
  EXPECT_TRUE(store.remove("api_key").ok()) << "removing a missing item is no error";
  EXPECT_EQ(get_or_fail("gateway_key"), "gw-1");
}

TEST_F(SecretServiceStore, keeps_any_text_byte_for_byte) {
  const std::string secret = "https://cal.example/ics?token=å/\"x\"\\ 😀\n\tend";
  ASSERT_TRUE(store.set("calendar_ics_url", secret).ok());
  EXPECT_EQ(get_or_fail("calendar_ics_url"), secret);
}

TEST_F(SecretServiceStore, refuses_a_secret_it_could_not_keep_whole) {
  ASSERT_TRUE(store.set("google_access_token", "kept").ok());
  auto r = store.set("google_access_token", std::string("ya29\0rest", 9));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "a credential may not contain a NUL character");
  EXPECT_EQ(get_or_fail("google_access_token"), "kept");
}

// Other programs find the items by the attributes service and account alone.
TEST_F(SecretServiceStore, items_carry_the_application_as_service_and_the_key_as_account) {
  ASSERT_TRUE(store.set("google_refresh_token", "1//refresh").ok());
  static const SecretSchema any_schema = {
      "org.example.Any",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&any_schema, nullptr, &error, "service", "com.torqa.pelmor",
                                             "account", "google_refresh_token", nullptr);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "1//refresh");
  secret_password_free(found);
}

// The settings commands over the real store: a secret never reaches the table,
// and one left there by an older file moves into the keyring.
TEST_F(SecretServiceStore, settings_commands_keep_secrets_in_the_keyring) {
  testing::TestCore core;
  core.services.credentials = &store;
  ASSERT_TRUE(db::set_setting(*core.conn(), "google_refresh_token", "1//old-row").ok());
  const commands::Json args = {{"key", "api_key"}, {"value", "sk-live"}};
  ASSERT_TRUE(core.call("set_setting", args).ok());

  auto settings = core.call("get_settings");
  ASSERT_TRUE(settings.ok()) << settings.error().message;
  EXPECT_EQ(settings->at("api_key"), "sk-live");
  EXPECT_EQ(settings->at("google_refresh_token"), "1//old-row");
  EXPECT_EQ(get_or_fail("google_refresh_token"), "1//old-row");
  EXPECT_EQ(db::get_setting(*core.conn(), "google_refresh_token"), std::nullopt);
  EXPECT_EQ(db::get_setting(*core.conn(), "api_key"), std::nullopt);

  ASSERT_TRUE(core.call("set_setting", commands::Json{{"key", "api_key"}, {"value", ""}}).ok());
  EXPECT_EQ(get_or_fail("api_key"), "<none>");
  EXPECT_FALSE(core.call("get_settings")->contains("api_key"));
}

// A Secret Service whose prompts all end cancelled (no keyring yet, and no
// display for the prompter): a save fails with a text a person can act on,
// and the settings command passes it on.
class CancelledPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* service = std::getenv("PELMOR_SECRET_SERVICE");
    if (service == nullptr || std::string(service) != "prompts-cancelled") {
      GTEST_SKIP() << "needs PELMOR_KEYRING=none tests/support/with_secret_service";
    }
  }
  SecretStore store;
};

TEST_F(CancelledPrompt, fails_the_save_with_a_clear_text) {
  auto stored = store.set("api_key", "sk-never-kept");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().message, kKeyringPromptCancelledText);

  testing::TestCore core;
  core.services.credentials = &store;
  auto saved = core.call("set_setting", commands::Json{{"key", "api_key"}, {"value", "sk-never-kept"}});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message, kKeyringPromptCancelledText);
  EXPECT_EQ(db::get_setting(*core.conn(), "api_key"), std::nullopt);
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
