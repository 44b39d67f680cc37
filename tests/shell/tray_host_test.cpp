// Detecting a tray host on the session bus (run inside a private D-Bus session):
// a fake StatusNotifier watcher on its own connection and thread answers, or
// no watcher exists at all.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <optional>
#include <thread>

#include "shell/tray_host.h"

namespace pelmor::shell {
namespace {

// Describes one interface with a single read-only boolean property; serve registers the first
// interface of this node.
constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface>
</node>)";

// Owns org.kde.StatusNotifierWatcher and reports `host` until destroyed.
class FakeWatcher {
 public:
  explicit FakeWatcher(bool host) : host_(host) {
    // The worker thread sets ready once serve has finished, and the constructor polls it until
    // then, so ok_ already holds the outcome when the test checks it.
    std::optional<bool> ready;
    thread_ = std::thread([this, &ready] {
      // Making context_ the thread default before serve runs means the object registered there is
      // served from loop_ on this thread, not from the test's thread.
      g_main_context_push_thread_default(context_);
      ready = serve();
      g_main_context_wakeup(nullptr);
      // If setup failed, the thread ends here without running the loop; the destructor's quit
      // request then sits on an idle context, and join returns at once.
      if (*ready) g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    while (!ready) g_usleep(1000);
    ok_ = *ready;
  }
  ~FakeWatcher() {
    // Asks the worker's context to quit its loop, then joins. The connection is closed only after
    // the thread has stopped dispatching on it.
    g_main_context_invoke(context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
                          loop_);
    thread_.join();
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  bool ok() const { return ok_; }

 private:
  bool serve() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return false;
    // A separate connection rather than the shared session one, flagged as a message-bus
    // connection, so it registers with the bus and gets its own unique name. The client obtained
    // through session() is therefore a different peer.
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!bus_) return false;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // Only the property getter is set; it returns the bool passed as user data (host_). The table
    // is static so it outlives the registration.
    static const GDBusInterfaceVTable vtable = {
        nullptr,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer data) {
          return g_variant_new_boolean(*static_cast<bool*>(data));
        },
        nullptr, {}};
    guint id = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, &host_,
                                                 nullptr, nullptr);
    g_dbus_node_info_unref(node);
    if (!id) return false;
    // Claims the well-known watcher name without joining the queue. Any reply other than primary
    // owner, for example when the name already has an owner, makes the fake report failure.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1;  // primary owner
  }

  // Read by the getter through a pointer for as long as the object stays registered.
  bool host_;
  bool ok_ = false;
  // Declared before loop_ so the context exists when the loop is created from it.
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;
};

GDBusConnection* session() {
  // Created once per process and never released; it is null when no session bus can be reached,
  // which the test checks before using it.
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

enum class Watcher { None, WithoutHost, WithHost };

class TrayHost : public ::testing::TestWithParam<std::pair<Watcher, bool>> {};

TEST_P(TrayHost, is_registered_only_when_a_watcher_reports_a_host) {
  auto [watcher, expected] = GetParam();
  // An empty optional means no watcher owns the name. An emplaced one is destroyed at the end of
  // the case, which frees the name for the next case.
  std::optional<FakeWatcher> fake;
  if (watcher != Watcher::None) {
    fake.emplace(watcher == Watcher::WithHost);
    ASSERT_TRUE(fake->ok());
  }
  ASSERT_NE(session(), nullptr);
  EXPECT_EQ(tray_host_registered(session()), expected);
}

INSTANTIATE_TEST_SUITE_P(Watchers, TrayHost,
                         ::testing::Values(std::pair{Watcher::None, false}, std::pair{Watcher::WithoutHost, false},
                                           std::pair{Watcher::WithHost, true}));

// A null connection must count as no tray host rather than be dereferenced.
TEST(TrayHostWithoutBus, is_not_registered) { EXPECT_FALSE(tray_host_registered(nullptr)); }

}  // namespace
}  // namespace pelmor::shell
