#pragma once
// Web engine settings that only its environment carries. WebKit reads them when
// its first processes start, so they are set at the top of main, before GTK.
//   JSC_useGenerationalGC=0: every collection of the page's JavaScript heap is
//     a full one. With young-generation collections the objects of a view the
//     user left (and the detached page they hold) are promoted and then wait
//     for a full collection, which steady use can put off for many minutes:
//     the web process grew by tens of MiB a minute, then fell back. The page's
//     live heap is a few MiB, so a full collection costs a few milliseconds
//     more; the tree's CPU over minutes of steady use measured within 2 %.
// A value the user has set is kept. WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR is
// not set: the engine's system-memory monitor (a thread that reads /proc every
// few seconds, 0.03 % of a core) is also what starts the page's process's own
// memory handler, which the shell gives a limit (web_view.cpp).
#include <gio/gio.h>

#include <span>
#include <string_view>

namespace pelmor::platform::linux_impl {

struct EnvSetting {
  std::string_view name;
  std::string_view value;
};

// The settings above.
std::span<const EnvSetting> web_engine_env();

// Sets every web engine setting the environment does not have yet; returns
// how many it set.
int set_web_engine_env();

// Sets one more setting of this program's own, unless the environment has it
// already; true when set. Like those above, it is kept from the programs the
// user opens.
bool set_program_env(std::string_view name, std::string_view value);

// Takes out of this process's environment every setting set here (the user's
// own stay), so that the program it executes in its place (a restart) chooses
// them afresh rather than taking them for the user's.
void unset_program_env();

// A launch context for the programs the user opens from here (the browser, the
// file manager), without the settings set here (set_web_engine_env,
// set_program_env): they are this program's choice, not the user's. The caller
// unrefs it.
GAppLaunchContext* launch_context_without_web_engine_env();

}  // namespace pelmor::platform::linux_impl
