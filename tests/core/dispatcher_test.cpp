// Dispatching: name matching, argument decoding and its texts, the envelope,
// and the one-reply rule for synchronous and asynchronous commands.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/command_list.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "support/test_core.h"

namespace pelmor::commands {
namespace {

using testing::TestCore;

// Folds a result into one string ("ok " plus the JSON, or the bare error message) so tests compare
// replies with one EXPECT_EQ.
std::string outcome(const Result<Value>& r) { return r.ok() ? "ok " + r->dump() : r.error().message; }

TEST(dispatcher, a_name_outside_the_table_is_not_handled) {
  TestCore core;
  // Matching is exact and case-sensitive: other casings, a trailing space and the empty name all
  // miss.
  for (const char* name : {"no_such_command", "Tracking_Status", "TRACKING_STATUS", "tracking_status ", ""}) {
    bool replied = false;
    // invoke returns false for an unknown name and must never call the reply callback.
    EXPECT_FALSE(core.dispatcher->invoke(name, Json::object(), [&](Result<Value>) { replied = true; })) << name;
    EXPECT_FALSE(replied) << name;
    // core.call reports the unknown name in its own error text.
    EXPECT_EQ(outcome(core.call(name)), "Command " + std::string(name) + " not found");
  }
}

// The bridge's whole vocabulary; registering any other name is a mistake.
TEST(dispatcher, registers_only_names_of_the_bridge) {
  const std::set<std::string> bridge = {
      "get_spans", "insert_spans", "clear_spans", "tracking_status", "set_paused", "screen_permission",
      "request_screen_permission", "app_icon", "get_settings", "set_setting", "list_projects",
      "upsert_project", "delete_project", "replace_suggestions", "entries_for_date", "upsert_entry",
      "delete_entry", "set_entry_status", "list_invoices", "insert_invoice", "create_invoice", "update_invoice",
      "set_invoice_status", "delete_invoice", "save_pdf", "oauth_begin", "oauth_wait", "oauth_cancel",
      "autostart_enabled", "set_autostart", "store_analysis"};
  CommandTable table;
  register_all_commands(table);
  // Every registered name must be in the bridge's list; the list may have names that are not
  // registered.
  for (const std::string& name : table.names()) EXPECT_TRUE(bridge.count(name)) << name;
  // These names, at least, must be registered.
  for (const char* mine : {"tracking_status", "set_paused", "screen_permission", "request_screen_permission",
                           "get_settings", "set_setting"}) {
    EXPECT_NE(table.find(mine), nullptr) << mine;
  }
}

// A command, the payload sent to it, and the exact error text expected back.
struct ArgsCase {
  const char* command;
  Args args;
  const char* expected;
};

// gtest calls this to print a case in failure output; byte payloads are shown as a placeholder.
void PrintTo(const ArgsCase& c, std::ostream* os) {
  *os << c.command << " " << (std::holds_alternative<Json>(c.args) ? std::get<Json>(c.args).dump() : "<bytes>");
}

class ArgumentDecoding : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ArgumentDecoding, rejects_with_the_invalid_args_text_and_changes_nothing) {
  TestCore core;
  EXPECT_EQ(outcome(core.call(GetParam().command, GetParam().args)), GetParam().expected);
  // A rejected set_paused must not pause.
  EXPECT_FALSE(core.state->paused.load());
  // A rejected set_setting must store nothing, so settings still read as an empty object.
  EXPECT_EQ(outcome(core.call("get_settings")), "ok {}");
}

// Keys are exact ("Paused" is missing), a null payload counts as missing, and values are never
// coerced (1 or "true" is not a boolean). A bytes payload is refused whenever a key is needed. The
// error names the first key that failed, in the order the command asks for them.
INSTANTIATE_TEST_SUITE_P(
    dispatcher, ArgumentDecoding,
    ::testing::Values(
        ArgsCase{"set_paused", Json::object(),
                 "invalid args `paused` for command `set_paused`: command set_paused missing required key paused"},
        ArgsCase{"set_paused", Json{{"Paused", true}},
                 "invalid args `paused` for command `set_paused`: command set_paused missing required key paused"},
        ArgsCase{"set_paused", Json(nullptr),
                 "invalid args `paused` for command `set_paused`: command set_paused missing required key paused"},
        ArgsCase{"set_paused", Json{{"paused", 1}},
                 "invalid args `paused` for command `set_paused`: invalid type: integer `1`, expected a boolean"},
        ArgsCase{"set_paused", Json{{"paused", "true"}},
                 "invalid args `paused` for command `set_paused`: invalid type: string \"true\", expected a boolean"},
        ArgsCase{"set_paused", Bytes{"\x01\x02"},
                 "invalid args `paused` for command `set_paused`: command set_paused expected a value for key "
                 "paused but the IPC call used a bytes payload"},
        // Arguments are decoded in the command's order; the first failure wins.
        ArgsCase{"set_setting", Json{{"value", 5}},
                 "invalid args `key` for command `set_setting`: command set_setting missing required key key"},
        ArgsCase{"set_setting", Json{{"key", 5}, {"value", 5}},
                 "invalid args `key` for command `set_setting`: invalid type: integer `5`, expected a string"},
        ArgsCase{"set_setting", Json{{"key", "biz_name"}},
                 "invalid args `value` for command `set_setting`: command set_setting missing required key value"},
        ArgsCase{"set_setting", Json{{"key", "api_key"}, {"value", nullptr}},
                 "invalid args `value` for command `set_setting`: invalid type: null, expected a string"}));

TEST(dispatcher, commands_without_arguments_accept_any_arguments) {
  TestCore core;
  // The payload is ignored altogether by these commands, whether an array, bytes or an object with
  // extra keys.
  for (const Args& args : {Args(Json::object()), Args(Json{{"extra", 1}}), Args(Json::array()), Args(Bytes{"x"})}) {
    EXPECT_TRUE(core.call("tracking_status", args).ok());
    EXPECT_TRUE(core.call("get_settings", args).ok());
  }
  // Keys that set_paused does not ask for are ignored, not rejected.
  EXPECT_TRUE(core.call("set_paused", Json{{"paused", true}, {"startTs", "ignored"}}).ok());
  EXPECT_TRUE(core.state->paused.load());
}

TEST(dispatcher, envelope_carries_the_value_in_its_order_or_the_error_text) {
  Value value = Value::object();
  value["z"] = 1;
  value["a"] = Value::array({true, nullptr, 0.5});
  // Keys keep insertion order (z before a), not sorted order.
  EXPECT_EQ(envelope(value), R"({"ok":{"z":1,"a":[true,null,0.5]}})");
  // A default Value is JSON null under "ok".
  EXPECT_EQ(envelope(Value()), R"({"ok":null})");
  // An error becomes an "err" string holding its message.
  EXPECT_EQ(envelope(make_error("UNIQUE constraint failed: projects.name")),
            R"({"err":"UNIQUE constraint failed: projects.name"})");
  // A byte that is not valid UTF-8 is replaced in the output, not an error.
  EXPECT_EQ(envelope(Value("bad \xff byte")), "{\"ok\":\"bad \xEF\xBF\xBD byte\"}");
}

// ---- the one-reply rule, with a table of test commands ----------------------------

struct Replies {
  // Each reply as outcome() text, in arrival order.
  std::vector<std::string> seen;
  // The callback captures this, so the Replies object must outlive every reply made through it.
  Reply sink() {
    return [this](Result<Value> r) { seen.push_back(outcome(r)); };
  }
};

TEST(dispatcher, an_asynchronous_command_replies_later_and_only_once) {
  Services services;
  std::optional<Responder> kept;
  auto table = std::make_unique<CommandTable>();
  // Stores a copy of the responder and returns without replying, as a command finishing later
  // would.
  table->add_async("wait", [&](Call&, Responder respond) { kept = respond; });
  Dispatcher dispatcher(services, std::move(table));

  Replies replies;
  ASSERT_TRUE(dispatcher.invoke("wait", Json::object(), replies.sink()));
  // An asynchronous command has no reply when invoke returns.
  EXPECT_TRUE(replies.seen.empty());
  (*kept)(Value("code-123"));
  (*kept)(make_error("too late"));
  EXPECT_EQ(replies.seen, std::vector<std::string>{"ok \"code-123\""});
  // Destroying the last copy after a reply was sent must not add an error reply.
  kept.reset();
  EXPECT_EQ(replies.seen.size(), 1u);
}

TEST(dispatcher, a_reply_dropped_unsettled_still_rejects_the_call) {
  Services services;
  auto table = std::make_unique<CommandTable>();
  // The responder is dropped without ever being called.
  table->add_async("forgets", [](Call&, Responder) {});
  Dispatcher dispatcher(services, std::move(table));
  Replies replies;
  ASSERT_TRUE(dispatcher.invoke("forgets", Json::object(), replies.sink()));
  // The error reply arrives before invoke returns, when the last copy of the responder is
  // destroyed.
  EXPECT_EQ(replies.seen, std::vector<std::string>{"command forgets ended without a reply"});
}

TEST(dispatcher, typed_arguments_are_read_by_key_in_the_order_asked) {
  Services services;
  auto table = std::make_unique<CommandTable>();
  // Reads startTs before endTs and returns at the first error, so that key names the failure.
  table->add("range", [](Call& call) -> Result<Value> {
    auto start = call.arg<std::int64_t>("startTs");
    if (!start) return start.error();
    auto end = call.arg<std::int64_t>("endTs");
    if (!end) return end.error();
    return Value(*end - *start);
  });
  Dispatcher dispatcher(services, std::move(table));
  Replies replies;
  dispatcher.dispatch("range", Json{{"startTs", 10}, {"endTs", 25}, {"other", "x"}}, replies.sink());
  // endTs is missing, so the reply names endTs and the value is never computed.
  dispatcher.dispatch("range", Json{{"startTs", 0}}, replies.sink());
  // startTs fails first, so the bad endTs is never reported.
  dispatcher.dispatch("range", Json{{"startTs", 1.5}, {"endTs", "x"}}, replies.sink());
  // A numeric string is not accepted as an i64.
  dispatcher.dispatch("range", Json{{"startTs", "0"}}, replies.sink());
  EXPECT_EQ(replies.seen,
            (std::vector<std::string>{
                "ok 15",
                "invalid args `endTs` for command `range`: command range missing required key endTs",
                "invalid args `startTs` for command `range`: invalid type: floating point `1.5`, expected i64",
                "invalid args `startTs` for command `range`: invalid type: string \"0\", expected i64",
            }));
}

TEST(dispatcher_death, state_used_before_it_exists_ends_the_process) {
  Services services;  // no AppState
  // The Services object has no AppState, and tracking_status needs it.
  Dispatcher dispatcher(services);
  // Using the missing state aborts the process instead of returning an error reply.
  EXPECT_DEATH(dispatcher.dispatch("tracking_status", Json::object(), [](Result<Value>) {}),
               "AppState used before it exists");
}

TEST(dispatcher_death, a_command_registered_twice_ends_the_process) {
  CommandTable table;
  table.add("twice", [](Call&) -> Result<Value> { return Value(); });
  // Registering a name a second time aborts the process with a message naming the command.
  EXPECT_DEATH(table.add("twice", [](Call&) -> Result<Value> { return Value(); }), "twice registered twice");
}

}  // namespace
}  // namespace pelmor::commands
