// opener:open_url {url}, opener:open_path {path}, opener:reveal_path {paths}.
// URLs must be within the opener's scope; paths must have come from this run's
// save dialog.
#include "shell/components/opener.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "platform/linux/web_engine_env.h"
#include "shell/app.h"
#include "shell/components/components.h"
#include "shell/policy/opener_scope.h"

namespace pelmor::shell {
namespace {

// The launch context is released whether or not the launch worked; on failure the text is "could
// not open: " plus GLib's message, or "no application" when no GError was set.
Result<void> launch_uri(const char* uri) {
  GError* error = nullptr;
  GAppLaunchContext* context = platform::linux_impl::launch_context_without_web_engine_env();
  const gboolean launched = g_app_info_launch_default_for_uri(uri, context, &error);
  g_object_unref(context);
  if (launched) return {};
  std::string text = std::string("could not open: ") + (error ? error->message : "no application");
  g_clear_error(&error);
  return make_error(text);
}

std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string out = uri;
  g_free(uri);
  g_object_unref(file);
  return out;
}

// Folders are launched in order and the first failure is returned at once; folders already opened
// stay open, and two paths in one folder launch it twice.
Result<void> open_folders(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    char* folder = g_path_get_dirname(path.c_str());
    auto opened = launch_uri(file_uri(folder).c_str());
    g_free(folder);
    if (!opened) return opened;
  }
  return {};
}

// Turns a Result<void> into the reply: null on success, the error itself otherwise.
void answer(const ComponentReply& reply, const Result<void>& outcome) {
  reply(outcome ? Result<Json>(Json(nullptr)) : Result<Json>(outcome.error()));
}

// The file manager's ShowItems over D-Bus; when no file manager answers, the
// containing folders are opened instead.
void reveal(std::vector<std::string> paths, ComponentReply reply) {
  // Without a session bus the folders are opened at once and the reply is answered before reveal
  // returns.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return answer(reply, open_folders(paths));
  // ShowItems takes an array of file URIs and a startup id, passed here as an empty string.
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& path : paths) g_variant_builder_add(&uris, "s", file_uri(path).c_str());
  // Call carries the paths and the reply across the asynchronous call, so the fallback can still
  // open folders; it is heap-allocated and owned by the callback.
  struct Call {
    std::vector<std::string> paths;
    ComponentReply reply;
  };
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Taking ownership first frees Call on every path through the callback.
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        // No GError is kept, so any failure, including no file manager on the bus or the 5000 ms
        // timeout, falls back to opening the folders.
        GVariant* shown = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (shown) {
          g_variant_unref(shown);
          return answer(call->reply, {});
        }
        answer(call->reply, open_folders(call->paths));
      },
      new Call{std::move(paths), std::move(reply)});
  // The session connection reference from g_bus_get_sync is dropped once the call is queued.
  g_object_unref(bus);
}

// The scope is built from the configuration on first use and kept for the rest of the process.
Result<void> check_opener_scope(std::string_view url) {
  static const OpenerScope scope(config::opener_url_scope());
  return scope.check_url(url);
}

}  // namespace

// A URL the scope refuses returns the scope's error and nothing is launched.
Result<void> open_url_in_scope(const char* url) {
  if (auto allowed = check_opener_scope(url); !allowed) return allowed;
  return launch_uri(url);
}

void register_opener(ComponentTable& table, App& app) {
  table.add("opener:open_url", [&app](const Json& args, ComponentReply reply) {
    auto url = read_text(args, "opener:open_url", "url");
    if (!url) return reply(url.error());
    // A set open_url hook replaces the launch, but the scope check still runs first, so the hook
    // only ever sees URLs in scope.
    if (!app.hooks.open_url) return answer(reply, open_url_in_scope(url->c_str()));
    if (auto allowed = check_opener_scope(*url); !allowed) return answer(reply, allowed);
    answer(reply, app.hooks.open_url(*url));
  });
  table.add("opener:open_path", [&app](const Json& args, ComponentReply reply) {
    auto path = read_text(args, "opener:open_path", "path");
    if (!path) return reply(path.error());
    // The path must pass check_saved_path with the is_saved_path hook; its error goes to the page
    // as is.
    if (auto allowed = check_saved_path(*path, app.hooks.is_saved_path); !allowed) return reply(allowed.error());
    answer(reply, launch_uri(file_uri(*path).c_str()));
  });
  table.add("opener:reveal_path", [&app](const Json& args, ComponentReply reply) {
    auto invalid = make_error("invalid args `paths` for command `opener:reveal_path`: expected a list of strings");
    if (!args.is_object() || !args.contains("paths") || !args["paths"].is_array()) return reply(invalid);
    std::vector<std::string> paths;
    for (const auto& item : args["paths"]) {
      // The first non-string item or unsaved path refuses the whole request, so nothing is
      // revealed; an empty list passes unchanged to reveal.
      if (!item.is_string()) return reply(invalid);
      auto path = item.get<std::string>();
      if (auto allowed = check_saved_path(path, app.hooks.is_saved_path); !allowed) return reply(allowed.error());
      paths.push_back(std::move(path));
    }
    // The reply moves into reveal, which may answer later from the D-Bus callback.
    reveal(std::move(paths), std::move(reply));
  });
}

}  // namespace pelmor::shell
