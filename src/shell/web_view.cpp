#include "shell/web_view.h"

#include <cstdio>
#include <string>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/asset_scheme.h"
#include "shell/assets/embedded.h"
#include "shell/bridge.h"
#include "shell/components/opener.h"
#include "shell/http/http_client.h"
#include "shell/main_window.h"
#include "shell/page_handover.h"

namespace pelmor::shell {
namespace {

using Clock = std::chrono::steady_clock;

// A page that holds work is asked again this much later.
constexpr auto kAskAgainAfter = std::chrono::seconds(15);
// Set while the program is loaded, before main() runs.
const auto g_started = Clock::now();
PointerPress g_press;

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

// A new page load leaves nobody to read the old page's responses.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (event == WEBKIT_LOAD_STARTED && app.http) app.http->cancel_all();
  if (event == WEBKIT_LOAD_FINISHED && is_own_page(webkit_web_view_get_uri(view)) && app.view_keeper) {
    app.view_keeper->page_loaded();
  }
}

long long ms_since(Clock::time_point then) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
}

// What the callback of the page's answer needs: it may come after the keeper went.
struct Ticket {
  WebViewKeeper* keeper;
  GCancellable* cancel;
};

// The page's process releases what it can (caches, compiled code, freed heap)
// every half minute while its memory is past the strict part of this limit, and
// only caches past the conservative part (the engine's third); it is never
// killed for its size, since the page may hold unsaved text. The engine's default limit (3 GiB) is never
// reached by this page, which holds 90 to 120 MiB in steady use: in a 30-minute
// session the page's process ended 17 MiB smaller with this limit.
constexpr guint kPageMemoryLimitMiB = 200;
constexpr double kReleaseCachesPast = 0.33;  // of the limit
constexpr double kReleaseAllPast = 0.55;

WebKitWebContext* make_web_context() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kPageMemoryLimitMiB);
  // Each part must stay below the next: the strict one is raised first.
  webkit_memory_pressure_settings_set_strict_threshold(memory, kReleaseAllPast);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, kReleaseCachesPast);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 0);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", memory, nullptr));
  g_object_unref(data);
  webkit_memory_pressure_settings_free(memory);
  return context;
}

}  // namespace

const PointerPress& last_pointer_press() { return g_press; }

WebViewKeeper::WebViewKeeper(App& app)
    : app_(app),
      policy_(app.hooks.release_view_after, kAskAgainAfter),
      context_(make_web_context()),
      window_(GTK_WIDGET(app.window)) {
  // One page that never navigates: no back-forward or page caches.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context_, app.hooks.page_assets.empty() ? ui_assets() : app.hooks.page_assets);
  if (app.hooks.automate) app.hooks.automate(app, context_);
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_signal_connect(window_, "hide", G_CALLBACK(on_hide), this);
  g_signal_connect(window_, "show", G_CALLBACK(on_show), this);
  make_view();
}

WebViewKeeper::~WebViewKeeper() {
  if (timer_) g_source_remove(timer_);
  if (asking_) g_cancellable_cancel(asking_);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  g_object_unref(context_);
}

void WebViewKeeper::make_view() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  app_.bridge->attach(content);
  const gboolean automated = app_.hooks.automate ? TRUE : FALSE;
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                            content, "is-controlled-by-automation", automated, nullptr));
  g_object_unref(content);
  app_.view = view;

  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (drawing_path(app_) == DrawingPath::without_compositing) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The page's background until the page paints, never the engine's white.
  GdkRGBA paper;
  if (gdk_rgba_parse(&paper, std::string(kPagePaper).c_str())) {
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &paper);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app_);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer data) {
                     auto& app = *static_cast<App*>(data);
                     if (app.view == gone) app.view = nullptr;
                   }),
                   &app_);

  gtk_container_add(GTK_CONTAINER(window_), view);
  gtk_widget_show(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), start_page().c_str());
}

void WebViewKeeper::data_painted() {
  if (painted_) return;
  painted_ = true;
  if (view_made_at_) {
    std::fprintf(stderr, "pelmor: first data painted again %lld ms after show\n", ms_since(*view_made_at_));
  } else {
    std::fprintf(stderr, "pelmor: first data painted %lld ms after start\n", ms_since(g_started));
  }
}

void WebViewKeeper::page_loaded() {
  if (shown_at_) {
    std::fprintf(stderr, "pelmor: page loaded again %lld ms after show\n", ms_since(*shown_at_));
    shown_at_.reset();
  } else {
    std::fprintf(stderr, "pelmor: page loaded %lld ms after start\n", ms_since(g_started));
  }
}

// Nothing of the old page is left to answer: its requests are stopped, and the
// bridge drops events while there is no view.
void WebViewKeeper::release_view() {
  if (!app_.view) return;
  if (app_.http) app_.http->cancel_all();
  GtkWidget* view = app_.view;
  app_.view = nullptr;
  gtk_widget_destroy(view);
  std::fprintf(stderr, "pelmor: web view released while hidden\n");
}

void WebViewKeeper::on_hide(GtkWidget*, gpointer self) {
  auto& keeper = *static_cast<WebViewKeeper*>(self);
  keeper.policy_.hidden(Clock::now());
  keeper.schedule();
}

void WebViewKeeper::on_show(GtkWidget*, gpointer self) {
  auto& keeper = *static_cast<WebViewKeeper*>(self);
  if (keeper.timer_) g_source_remove(keeper.timer_);
  keeper.timer_ = 0;
  if (!keeper.policy_.shown()) return;
  keeper.shown_at_ = Clock::now();
  keeper.view_made_at_ = keeper.shown_at_;
  keeper.painted_ = false;
  keeper.make_view();
}

void WebViewKeeper::schedule() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  auto at = policy_.next_check();
  if (!at) return;
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*at - Clock::now()).count();
  timer_ = g_timeout_add(static_cast<guint>(wait > 0 ? wait : 0), on_timer, this);
}

gboolean WebViewKeeper::on_timer(gpointer self) {
  auto& keeper = *static_cast<WebViewKeeper*>(self);
  keeper.timer_ = 0;
  if (keeper.shell_busy() || !keeper.app_.view) {
    keeper.decide(true);
  } else {
    keeper.ask_page();
  }
  return G_SOURCE_REMOVE;
}

bool WebViewKeeper::shell_busy() const { return app_.bridge->unanswered() > 0 || app_.open_requests > 0; }

void WebViewKeeper::ask_page() {
  if (asking_) return;
  asking_ = g_cancellable_new();
  auto* ticket = new Ticket{this, G_CANCELLABLE(g_object_ref(asking_))};
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(app_.view), kLeavingQuestion, -1, nullptr, nullptr, asking_,
                                      on_answer, ticket);
}

// Anything but a clear "no" from the page holds it; where it is goes to the next page.
void WebViewKeeper::on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* ticket = static_cast<Ticket*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool cancelled = g_cancellable_is_cancelled(ticket->cancel);
  PageAnswer answer;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    answer = read_page_answer(text);
    g_free(text);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  g_object_unref(ticket->cancel);
  WebViewKeeper* keeper = cancelled ? nullptr : ticket->keeper;
  delete ticket;
  if (!keeper) return;
  g_clear_object(&keeper->asking_);
  if (!answer.place.is_null()) keeper->app_.kept_place = std::move(answer.place);
  keeper->decide(answer.holds_work || keeper->shell_busy());
}

void WebViewKeeper::decide(bool busy) {
  if (policy_.check(Clock::now(), busy)) return release_view();
  schedule();
}

}  // namespace pelmor::shell
