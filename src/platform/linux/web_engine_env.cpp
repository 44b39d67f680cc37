#include "platform/linux/web_engine_env.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace pelmor::platform::linux_impl {
namespace {

constexpr std::array<EnvSetting, 1> kSettings{{
    {"JSC_useGenerationalGC", "0"},
}};

std::mutex g_mutex;
std::vector<std::string> g_set_here;  // names this program put into its environment

}  // namespace

std::span<const EnvSetting> web_engine_env() { return kSettings; }

bool set_program_env(std::string_view name, std::string_view value) {
  std::lock_guard lock(g_mutex);
  const std::string key(name);
  if (std::getenv(key.c_str())) return false;
  if (setenv(key.c_str(), std::string(value).c_str(), 0) != 0) return false;
  g_set_here.push_back(key);
  return true;
}

int set_web_engine_env() {
  int set = 0;
  for (const EnvSetting& s : kSettings) set += set_program_env(s.name, s.value) ? 1 : 0;
  return set;
}

void unset_program_env() {
  std::lock_guard lock(g_mutex);
  for (const std::string& name : g_set_here) unsetenv(name.c_str());
  g_set_here.clear();
}

GAppLaunchContext* launch_context_without_web_engine_env() {
  GAppLaunchContext* context = g_app_launch_context_new();
  std::lock_guard lock(g_mutex);
  for (const std::string& name : g_set_here) g_app_launch_context_unsetenv(context, name.c_str());
  return context;
}

}  // namespace pelmor::platform::linux_impl
