// tracking_status, set_paused, screen_permission, request_screen_permission.
#include <gtest/gtest.h>

#include <string>

#include "support/test_core.h"

namespace pelmor::commands {
namespace {

using testing::TestCore;

// Sends one command through the test core and returns the reply as envelope text, so each case
// compares a single JSON string holding either "ok" or "err"; args default to an empty object.
std::string reply_text(TestCore& core, std::string_view name, const Args& args = Json::object()) {
  return envelope(core.call(name, args));
}

// Before any sample is taken the reply carries only defaults: not paused, timestamp 0, titles_ok
// false, and the platform name, which this expectation fixes as linux.
TEST(tracking_status, before_the_first_sample_reports_the_initial_state_on_linux) {
  TestCore core;
  EXPECT_EQ(reply_text(core, "tracking_status"),
            R"({"ok":{"paused":false,"last_sample_ts":0,"titles_ok":false,"platform":"linux"}})");
}

TEST(tracking_status, reports_what_the_sampler_stored) {
  TestCore core;
  // Writes the shared state directly, as the sampler does, so the case shows the command reads
  // these fields at call time rather than keeping its own copy.
  core.state->titles_ok.store(true);
  core.state->last_sample_ts.store(1767600005);
  EXPECT_EQ(reply_text(core, "tracking_status"),
            R"({"ok":{"paused":false,"last_sample_ts":1767600005,"titles_ok":true,"platform":"linux"}})");
}

TEST(set_paused, takes_effect_at_once_and_can_be_undone) {
  TestCore core;
  EXPECT_EQ(reply_text(core, "set_paused", Json{{"paused", true}}), R"({"ok":null})");
  EXPECT_TRUE(core.state->paused.load());
  // Reading paused back through tracking_status shows the command's reply and the stored atomic
  // agree, not just the atomic.
  EXPECT_EQ(core.call("tracking_status")->at("paused"), true);
  EXPECT_EQ(reply_text(core, "set_paused", Json{{"paused", false}}), R"({"ok":null})");
  EXPECT_EQ(core.call("tracking_status")->at("paused"), false);
}

struct PermissionCase {
  bool granted;
  const char* preflight_reply;
  const char* request_reply;
};

class ScreenPermission : public ::testing::TestWithParam<PermissionCase> {};

// Runs once per PermissionCase; the platform stub's granted flag decides both replies, and its
// requests counter shows which of the two calls actually asked.
TEST_P(ScreenPermission, answers_from_the_platform_and_leaves_titles_ok_alone) {
  TestCore core;
  core.screen.granted = GetParam().granted;
  EXPECT_EQ(reply_text(core, "screen_permission"), GetParam().preflight_reply);
  EXPECT_EQ(core.screen.requests, 0);  // preflight never asks
  EXPECT_EQ(reply_text(core, "request_screen_permission"), GetParam().request_reply);
  // Only the request call asks, exactly once, and neither call touches titles_ok, which stays at
  // its initial false.
  EXPECT_EQ(core.screen.requests, 1);
  EXPECT_FALSE(core.state->titles_ok.load());
}

// A granted platform answers "granted" to the preflight and true to the request; a refused one
// answers "denied" and false.
INSTANTIATE_TEST_SUITE_P(status, ScreenPermission,
                         ::testing::Values(PermissionCase{true, R"({"ok":"granted"})", R"({"ok":true})"},
                                           PermissionCase{false, R"({"ok":"denied"})", R"({"ok":false})"}));

}  // namespace
}  // namespace pelmor::commands
