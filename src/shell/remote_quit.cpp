/*
 * Asks a running instance to quit by activating one of its exported actions over the session bus.
 * It then runs a private main loop until the bus name vanishes or a timer ends the wait. Wait is
 * shared by both callbacks: on_vanished sets gone and stops the loop, while on_timeout only stops
 * it. quit_running_instance reads gone afterwards to pick the exit code.
 */
#include "shell/remote_quit.h"

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace pelmor::shell {
namespace {

struct Wait {
  // A null context means the default one, where the name watch and the timer attached below are
  // dispatched too.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  bool gone = false;
  ~Wait() { g_main_loop_unref(loop); }
};

void on_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  wait->gone = true;
  g_main_loop_quit(wait->loop);
}

gboolean on_timeout(gpointer data) {
  g_main_loop_quit(static_cast<Wait*>(data)->loop);
  return G_SOURCE_REMOVE;
}

bool has_owner(GDBusConnection* bus, const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // A failed call counts as not owned, so the tool then reports that no instance is running.
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// GApplication exports its actions at the id with dots as slashes.
std::string object_path(std::string_view app_id) {
  std::string path = "/" + std::string(app_id);
  for (char& c : path) {
    // For the id "a.b.c" the path is "/a/b/c".
    if (c == '.') c = '/';
  }
  return path;
}

int fail(const char* what, GError* error) {
  std::fprintf(stderr, "pelmor: %s: %s\n", what, error->message);
  g_error_free(error);
  return 1;
}

}  // namespace

int quit_running_instance(std::string_view app_id, const char* action, int wait_seconds) {
  const std::string name(app_id);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return fail("cannot reach the session bus", error);

  Wait wait;
  // Watched before asking, so that a quick exit is not missed.
  guint watch = g_bus_watch_name_on_connection(bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, on_vanished,
                                               &wait, nullptr);
  int code = 0;
  if (!has_owner(bus, name)) {
    std::printf("Pelmor is not running.\n");
  } else {
    // org.gtk.Actions.Activate takes the action name, a parameter array and a platform-data
    // dictionary, both empty here. NO_AUTO_START keeps the bus from launching an instance just to
    // receive the call.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, name.c_str(), object_path(app_id).c_str(), "org.gtk.Actions", "Activate",
        g_variant_new("(s@av@a{sv})", action, g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        &error);
    // The instance may leave before its reply is sent: its leaving is the answer.
    if (reply) g_variant_unref(reply);
    // Any error but NO_REPLY means the instance refused, and the tool returns 1 without waiting.
    if (error && !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
      g_bus_unwatch_name(watch);
      g_object_unref(bus);
      return fail("the running instance refused to quit", error);
    }
    // The timer starts only once the request has gone, so wait_seconds counts from the request.
    GSource* timer = g_timeout_source_new_seconds(wait_seconds);
    g_source_set_callback(timer, on_timeout, &wait, nullptr);
    g_source_attach(timer, nullptr);
    if (!wait.gone) g_main_loop_run(wait.loop);
    // The timer is removed whichever callback ended the loop, so on_timeout cannot run later with
    // a pointer to a Wait that is gone.
    g_source_destroy(timer);
    g_source_unref(timer);
    // A NO_REPLY error may still be held here.
    g_clear_error(&error);
    if (!wait.gone) {
      std::fprintf(stderr, "pelmor: the running instance did not quit within %d s\n", wait_seconds);
      code = 1;
    }
  }
  // Unwatching before Wait leaves scope keeps on_vanished from reaching a destroyed Wait.
  g_bus_unwatch_name(watch);
  g_object_unref(bus);
  return code;
}

}  // namespace pelmor::shell
