// The command `app_icon` through the dispatcher, with a recording icon source.
#include "commands/app_icon_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/app_icon_source.h"
#include "support/test_core.h"

namespace pelmor::commands {
namespace {

// Icon source that records every name it is asked for and answers only "Editor". The tests use the
// record to show that refused names never reach it.
class RecordingIcons : public platform::AppIconSource {
 public:
  std::vector<std::string> asked;
  std::optional<std::string> find_icon(std::string_view name) override {
    asked.emplace_back(name);
    if (name == "Editor") return "iVBORw0KGgo=";
    return std::nullopt;
  }
};

class AppIcon : public ::testing::Test {
 protected:
  // Installs the fake as the core's icon service before any call is made.
  AppIcon() { core.services.app_icons = &icons; }
  Result<Value> call(const Json& args) { return core.call("app_icon", args); }
  testing::TestCore core;
  RecordingIcons icons;
};

TEST_F(AppIcon, answers_the_source_icon_or_null) {
  auto found = call({{"appName", "Editor"}});
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(*found, Value("iVBORw0KGgo="));
  auto missing = call({{"appName", "Nothing"}});
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_TRUE(missing->is_null());
  // Both names reached the source, in call order. An unknown name is still looked up, and its
  // answer is null rather than an error.
  EXPECT_EQ(icons.asked, (std::vector<std::string>{"Editor", "Nothing"}));
}

class AppIconRefused : public AppIcon, public ::testing::WithParamInterface<std::string> {};

// No parameter is a plain file name: the empty name, the dot entries, anything with a slash, or an
// embedded NUL. Each gets a null reply, not an error.
TEST_P(AppIconRefused, answers_null_without_a_look_up) {
  auto reply = call({{"appName", GetParam()}});
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_TRUE(reply->is_null());
  EXPECT_TRUE(icons.asked.empty());
}

// The last value is built with an explicit length of 7, so the NUL inside it is kept.
INSTANTIATE_TEST_SUITE_P(NotAFileName, AppIconRefused,
                         ::testing::Values("", ".", "..", "/", "../Editor", "a/b", "/usr/bin/x",
                                           std::string("Edi\0tor", 7)));

// Dots are refused only as the whole name "." or ".."; these names still pass is_plain_file_name.
TEST_F(AppIcon, keeps_dots_inside_a_name) {
  for (const char* name : {"...", ".hidden", "Editor.app", "1.5 Beta"}) {
    EXPECT_TRUE(is_plain_file_name(name)) << name;
  }
}

// Argument errors fail the call with the bridge's message format. A missing key is checked against
// the full fixed text; a wrong type is checked only by its prefix.
TEST_F(AppIcon, missing_or_wrong_argument_is_the_bridge_text) {
  auto missing = call(Json::object());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "invalid args `appName` for command `app_icon`: command app_icon missing required key "
            "appName");
  auto number = call({{"appName", 5}});
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().message.rfind("invalid args `appName` for command `app_icon`: ", 0), 0u);
  // Neither bad call reached the icon source.
  EXPECT_TRUE(icons.asked.empty());
}

}  // namespace
}  // namespace pelmor::commands
