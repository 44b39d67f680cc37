// The web engine's environment: the user's own value kept, an open one set, and
// only what this program set kept from the programs it opens.
#include "platform/linux/web_engine_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pelmor::platform::linux_impl {
namespace {

std::optional<std::string> child_value(const char* name) {
  GAppLaunchContext* context = launch_context_without_web_engine_env();
  char** env = g_app_launch_context_get_environment(context);
  const gchar* value = g_environ_getenv(env, name);
  std::optional<std::string> out = value ? std::optional<std::string>(value) : std::nullopt;
  g_strfreev(env);
  g_object_unref(context);
  return out;
}

TEST(WebEngineEnv, KeepsTheUsersValueSetsAnOpenOneAndKeepsItFromOpenedPrograms) {
  // The user's own choices.
  for (const EnvSetting& setting : web_engine_env()) setenv(std::string(setting.name).c_str(), "0", 1);
  for (const EnvSetting& setting : web_engine_env()) {
    const std::string name(setting.name), value(setting.value);
    EXPECT_EQ(set_web_engine_env(), 0) << name;
    EXPECT_STREQ(std::getenv(name.c_str()), "0");
    EXPECT_EQ(child_value(name.c_str()), "0") << "the user's value goes along to opened programs";

    unsetenv(name.c_str());
    EXPECT_EQ(set_web_engine_env(), 1) << name;
    EXPECT_EQ(std::getenv(name.c_str()), value);
    EXPECT_EQ(child_value(name.c_str()), std::nullopt);
    EXPECT_TRUE(child_value("PATH").has_value()) << "the rest of the environment goes along";
  }
}

TEST(WebEngineEnv, AProgramSettingIsSetOnceKeptFromOpenedProgramsAndTakenOutBeforeARestart) {
  constexpr const char* kName = "PELMOR_TEST_PROGRAM_SETTING";
  setenv(kName, "users", 1);
  EXPECT_FALSE(set_program_env(kName, "ours"));
  EXPECT_STREQ(std::getenv(kName), "users");
  EXPECT_EQ(child_value(kName), "users");

  unsetenv(kName);
  EXPECT_TRUE(set_program_env(kName, "ours"));
  EXPECT_FALSE(set_program_env(kName, "again")) << "the first value stands";
  EXPECT_STREQ(std::getenv(kName), "ours");
  EXPECT_EQ(child_value(kName), std::nullopt);

  // Before a restart: ours goes, so the next process sets it afresh; the user's stays.
  constexpr const char* kUsers = "PELMOR_TEST_USERS_SETTING";
  setenv(kUsers, "users", 1);
  EXPECT_FALSE(set_program_env(kUsers, "ours"));
  unset_program_env();
  EXPECT_EQ(std::getenv(kName), nullptr);
  EXPECT_STREQ(std::getenv(kUsers), "users");
  EXPECT_TRUE(set_program_env(kName, "ours"));
  unset_program_env();
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
