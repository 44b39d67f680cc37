#include "shell/quit_signal.h"

#include <glib-unix.h>

#include <csignal>

#include "shell/app.h"

namespace pelmor::shell {
namespace {

gboolean on_terminate(gpointer data) {
  exit_app(*static_cast<App*>(data), 0);
  // With its last source gone GLib gives SIGTERM its default action back.
  return G_SOURCE_REMOVE;
}

}  // namespace

void quit_on_terminate(App& app) { g_unix_signal_add(SIGTERM, on_terminate, &app); }

}  // namespace pelmor::shell
