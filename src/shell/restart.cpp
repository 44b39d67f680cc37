/*
 * Finds the program to start again and puts it in place of this process. restart_target maps the
 * running executable to its launch program, or falls back to /proc/self/exe, and checks that the
 * result can start. restart_program execs that target with the given argv.
 */
#include "shell/restart.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/install_layout.h"
#include "platform/linux/paths.h"
#include "platform/linux/web_engine_env.h"
#include "util/startable.h"

namespace pelmor::shell {

namespace {

constexpr const char* kSelf = "/proc/self/exe";

}  // namespace

Result<std::string> restart_target() {
  auto exe = platform::linux_impl::running_executable();
  // When the running executable cannot be found, /proc/self/exe is used directly.
  const std::string program = exe ? platform::launch_program(*exe) : kSelf;
  if (auto startable = util::check_startable(program); !startable) {
    return make_error("restart failed: " + startable.error().message);
  }
  return program;
}

// The bus name is released first so that the new process becomes the primary
// instance.
void restart_program(const std::vector<std::string>& argv) {
  // Flushing sends any queued bus messages before exec replaces the process.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // execv needs a null-terminated array; the pointers come from argv, which outlives the exec
  // call.
  args.push_back(nullptr);
  auto target = restart_target();
  const std::string program = target ? *target : kSelf;
  platform::linux_impl::unset_program_env();
  execv(program.c_str(), args.data());
  std::perror(("pelmor: restart through " + program + " failed").c_str());
  // When the first attempt already was /proc/self/exe, a second try would repeat it and is
  // skipped.
  if (program != kSelf) {
    execv(kSelf, args.data());
    std::perror("pelmor: restart failed");
  }
  std::exit(1);
}

}  // namespace pelmor::shell
