#include "shell/main_window.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/asset_scheme.h"
#include "shell/assets/embedded.h"
#include "shell/bridge.h"
#include "shell/components/opener.h"
#include "shell/http/http_client.h"

namespace pelmor::shell {
namespace {

PointerPress g_press;
// Set while the program is loaded, before main() runs.
const auto g_started = std::chrono::steady_clock::now();

GdkPixbuf* window_icon() {
  for (const auto& entry : icon_assets()) {
    if (entry.path != "/32x32.png") continue;
    auto png = decompress(entry);
    if (!png) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
  }
  return nullptr;
}

// Our own page may navigate within itself; a link elsewhere opens in the user's
// browser when the opener's scope allows it; everything else (other pages, files
// dropped on the window, new windows) is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (uri && webkit_navigation_action_is_user_gesture(action) &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    (void)open_url_in_scope(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS) {
    g_press = {static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
               event->time};
  }
  return FALSE;
}

// A new page load leaves nobody to read the old page's responses. A finished
// load is logged with the time since start, the start-up figure.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (event == WEBKIT_LOAD_STARTED && app.http) app.http->cancel_all();
  if (event == WEBKIT_LOAD_FINISHED && is_own_page(webkit_web_view_get_uri(view))) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_started);
    std::fprintf(stderr, "pelmor: page loaded %lld ms after start\n", static_cast<long long>(ms.count()));
  }
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  handle_window_event(*static_cast<App*>(data), WindowEvent::CloseRequested);
  return TRUE;  // the close is vetoed; the window is only hidden
}

}  // namespace

const PointerPress& last_pointer_press() { return g_press; }

void create_main_window(App& app) {
  const auto& cfg = config::kMainWindow;
  GtkWidget* window = gtk_application_window_new(app.gtk);
  app.window = GTK_WINDOW(window);
  gtk_window_set_title(app.window, std::string(cfg.title).c_str());
  gtk_window_set_default_size(app.window, cfg.width, cfg.height);
  GdkGeometry min{};
  min.min_width = cfg.min_width;
  min.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(app.window, nullptr, &min, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(app.window, cfg.resizable);
  gtk_window_set_decorated(app.window, cfg.decorated);
  if (GdkPixbuf* icon = window_icon()) {
    gtk_window_set_icon(app.window, icon);
    g_object_unref(icon);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  // One page that never navigates: no back-forward or page caches.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context, app.hooks.page_assets.empty() ? ui_assets() : app.hooks.page_assets);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  app.bridge->attach(content);
  const gboolean automated = app.hooks.automate ? TRUE : FALSE;
  if (automated) app.hooks.automate(app, context);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "is-controlled-by-automation", automated, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  app.view = view;

  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);

  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), start_page().c_str());
  gtk_widget_show_all(window);
  gtk_window_present(app.window);
}

}  // namespace pelmor::shell
