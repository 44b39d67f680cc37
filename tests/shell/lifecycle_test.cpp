// The shell's life cycle on a real GTK window (run under Xvfb): setup creates the
// data folder and the database, closing hides, "Open Pelmor" shows, the pause
// item's mark follows the paused flag, an exit without a code hides and
// "Quit Pelmor" exits with 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/components/components.h"
#include "shell/main_window.h"
#include "shell/tray.h"
#include "state/app_state.h"
#include "support/temp_dir.h"
#include "shell/local_server.h"

namespace pelmor::shell {

GtkApplication* g_gtk = nullptr;  // one registered application for the process

// Runs the loop for a while: window changes take an X round trip.
void settle() {
  gint64 until = g_get_monotonic_time() + 150 * 1000;
  while (g_get_monotonic_time() < until) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(5000);
  }
}

namespace {

// The window's size once it reached `expected` (or after ~3 s, whatever it is).
std::pair<int, int> size_once(App& app, std::pair<int, int> expected) {
  std::pair<int, int> size{0, 0};
  for (int i = 0; i < 20; ++i) {
    settle();
    gtk_window_get_size(app.window, &size.first, &size.second);
    if (size == expected) break;
  }
  return size;
}

bool visible(App& app) { return gtk_widget_get_visible(GTK_WIDGET(app.window)); }

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    app.gtk = g_gtk;
    app.bridge = std::make_unique<Bridge>(app);
    register_components(app.bridge->components(), app);
  }

  // Runs one component operation and returns its settled reply.
  Result<Json> call(const std::string& op, const Json& args = Json::object()) {
    std::optional<Result<Json>> got;
    const ComponentHandler* handler = app.bridge->components().find(op);
    if (!handler) return make_error("no handler for " + op);
    (*handler)(args, [&](Result<Json> r) { got = std::move(r); });
    for (int i = 0; i < 100 && !got; ++i) settle();
    return got ? *got : Result<Json>(make_error("never settled"));
  }
  // The window's handlers point at this fixture's App: it goes with it.
  void TearDown() override {
    if (app.window) gtk_widget_destroy(GTK_WIDGET(app.window));
    settle();
    (void)app.state.release();
  }

  pelmor::testing::TempDir data;
  App app;
};

// The check item of the tray menu (position 3).
GtkCheckMenuItem* pause_item(App& app) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(app.tray->menu()));
  auto* item = GTK_CHECK_MENU_ITEM(g_list_nth_data(items, 2));
  g_list_free(items);
  return item;
}

TEST_F(Lifecycle, setup_then_hide_show_pause_and_quit) {
  create_main_window(app);
  ASSERT_TRUE(setup_app(app).ok());
  EXPECT_TRUE(std::filesystem::exists(data.path() / "com.torqa.pelmor" / "pelmor.db"));
  EXPECT_STREQ(gtk_window_get_title(app.window), "Pelmor");
  settle();
  EXPECT_TRUE(visible(app));

  EXPECT_EQ(app.policy, ActivationPolicy::Regular);

  handle_window_event(app, WindowEvent::CloseRequested);
  EXPECT_FALSE(visible(app));
  EXPECT_EQ(app.policy, ActivationPolicy::Accessory);
  handle_tray_menu_event(app, "open");
  EXPECT_TRUE(visible(app));
  EXPECT_EQ(app.policy, ActivationPolicy::Regular);
  handle_run_event(app, RunEvent::ExitRequested);  // no code: hide, keep running
  EXPECT_FALSE(visible(app));
  EXPECT_EQ(app.policy, ActivationPolicy::Accessory);
  EXPECT_FALSE(app.exit_code);
  handle_run_event(app, RunEvent::Reopen);
  EXPECT_TRUE(visible(app));
  EXPECT_EQ(app.policy, ActivationPolicy::Regular);

  // Menu labels in order, separators between.
  GList* items = gtk_container_get_children(GTK_CONTAINER(app.tray->menu()));
  ASSERT_EQ(g_list_length(items), 5u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 0))), "Open Pelmor");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 1)));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 2))), "Pause tracking");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 3)));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 4))), "Quit Pelmor");
  g_list_free(items);

  // Two clicks return to tracking; the mark follows the clicks.
  auto* pause = pause_item(app);
  EXPECT_FALSE(gtk_check_menu_item_get_active(pause));
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_TRUE(app.state->paused);
  EXPECT_TRUE(gtk_check_menu_item_get_active(pause));
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_FALSE(app.state->paused);
  // Paused or resumed elsewhere (the window, a command on another thread): the
  // mark follows, and the next click acts on the state it shows.
  app.state->paused = true;
  settle();
  EXPECT_TRUE(gtk_check_menu_item_get_active(pause));
  std::thread([&] { app.state->paused = false; }).join();
  settle();
  EXPECT_FALSE(gtk_check_menu_item_get_active(pause));
  app.state->paused = true;
  settle();
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_FALSE(app.state->paused);
  EXPECT_FALSE(gtk_check_menu_item_get_active(pause));

  handle_tray_menu_event(app, "unknown");
  EXPECT_FALSE(app.exit_code);
  handle_tray_menu_event(app, "quit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Lifecycle, without_a_window_hiding_and_showing_only_switch_the_policy) {
  hide_to_menubar(app);
  EXPECT_EQ(app.policy, ActivationPolicy::Accessory);
  show_main_window(app);
  EXPECT_EQ(app.policy, ActivationPolicy::Regular);
  EXPECT_EQ(app.window, nullptr);
}

TEST_F(Lifecycle, window_operations_size_and_constrain_the_window) {
  create_main_window(app);
  settle();
  ASSERT_TRUE(call("window:set_min_size", {{"size", nullptr}}).ok());
  ASSERT_TRUE(call("window:set_resizable", {{"resizable", false}}).ok());
  ASSERT_TRUE(call("window:set_size", {{"width", 460}, {"height", 640}}).ok());
  ASSERT_TRUE(call("window:center").ok());
  EXPECT_EQ(size_once(app, {460, 640}), (std::pair{460, 640}));
  gtk_window_resize(app.window, 700, 700);  // not resizable: stays
  settle();
  EXPECT_EQ(size_once(app, {460, 640}), (std::pair{460, 640}));

  ASSERT_TRUE(call("window:set_size", {{"width", 1100}, {"height", 720}}).ok());
  ASSERT_TRUE(call("window:set_min_size", {{"width", 880}, {"height", 600}}).ok());
  ASSERT_TRUE(call("window:set_resizable", {{"resizable", true}}).ok());
  EXPECT_EQ(size_once(app, {1100, 720}), (std::pair{1100, 720}));
  gtk_window_resize(app.window, 500, 400);  // below the minimum
  settle();
  auto [width, height] = size_once(app, {880, 600});
  EXPECT_GE(width, 880);
  EXPECT_GE(height, 600);

  for (auto [args, text] : std::initializer_list<std::pair<Json, const char*>>{
           {{{"width", "wide"}, {"height", 640}}, "invalid args `width` for command `window:set_size`: expected a number"},
           {{{"width", 460}, {"height", 0}}, "invalid args `height` for command `window:set_size`: size out of range"},
           {{{"width", 1e9}, {"height", 640}}, "invalid args `width` for command `window:set_size`: size out of range"},
       }) {
    auto bad = call("window:set_size", args);
    ASSERT_FALSE(bad.ok()) << args.dump();
    EXPECT_EQ(bad.error().message, text);
  }
  EXPECT_EQ(size_once(app, {880, 600}), (std::pair{width, height}));  // a refused size changes nothing
}

TEST_F(Lifecycle, clipboard_holds_the_written_text_and_the_version_is_the_build_version) {
  create_main_window(app);
  ASSERT_TRUE(call("clipboard:write_text", {{"text", "Date,Hours\n2024-05-14,1.50"}}).ok());
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Date,Hours\n2024-05-14,1.50");
  g_free(text);
  EXPECT_EQ(*call("app:version"), "0.1.3");
}

TEST_F(Lifecycle, a_restart_is_an_exit_with_a_code_that_asks_for_a_relaunch) {
  ASSERT_TRUE(call("process:restart").ok());
  EXPECT_TRUE(app.restart);
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Lifecycle, the_opener_refuses_paths_the_save_dialog_did_not_return) {
  app.hooks.is_saved_path = [](std::string_view) { return false; };
  auto opened = call("opener:open_path", {{"path", "/etc/passwd"}});
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message,
            "path not allowed: only files saved through the save dialog can be opened: /etc/passwd");
  auto revealed = call("opener:reveal_path", {{"paths", {"/etc/passwd"}}});
  ASSERT_FALSE(revealed.ok());
  auto url = call("opener:open_url", {{"url", "file:///etc/passwd"}});
  ASSERT_FALSE(url.ok());
  EXPECT_EQ(url.error().message, "url not allowed by the opener scope: file:///etc/passwd");
}

// Runs an async function body in the page and returns its settled value as text.
std::string await_in_page(App& app, const char* body) {
  std::optional<std::string> out;
  webkit_web_view_call_async_javascript_function(
      WEBKIT_WEB_VIEW(app.view), body, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        char* text = value ? jsc_value_to_string(value) : nullptr;
        *static_cast<std::optional<std::string>*>(data) = text ? text : "(failed)";
        g_free(text);
        if (value) g_object_unref(value);
      },
      &out);
  for (int i = 0; i < 100 && !out; ++i) settle();
  return out.value_or("(no answer)");
}

// Evaluates an expression in the page and returns it as text.
std::string evaluate(App& app, const char* expression) {
  return await_in_page(app, ("return " + std::string(expression) + ";").c_str());
}

TEST_F(Lifecycle, the_view_stays_on_our_page_and_only_it_has_the_bridge) {
  create_main_window(app);
  auto* view = WEBKIT_WEB_VIEW(app.view);
  // The first load starts the web process: slow on a busy machine.
  for (int i = 0; i < 200 && webkit_web_view_is_loading(view); ++i) settle();
  EXPECT_STREQ(webkit_web_view_get_uri(view), "pelmor://localhost/index.html");
  EXPECT_EQ(evaluate(app, "typeof window.__PELMOR__.post"), "function");

  for (const char* elsewhere : {"https://example.com/", "file:///etc/passwd", "pelmor://other/index.html"}) {
    webkit_web_view_load_uri(view, elsewhere);
    // The view shows the asked-for address until the refusal comes back.
    auto uri = [view] { return std::string(webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : ""); };
    for (int i = 0; i < 50 && uri() == elsewhere; ++i) settle();
    EXPECT_STREQ(webkit_web_view_get_uri(view), "pelmor://localhost/index.html") << elsewhere;
  }
  EXPECT_EQ(evaluate(app, "String(window.open('https://example.com/'))"), "null");
  // A frame of another origin neither loads nor sees the bridge.
  EXPECT_EQ(evaluate(app, R"JS((() => {
      const f = document.createElement("iframe");
      f.src = "https://example.com/";
      document.body.appendChild(f);
      return "added";
    })())JS"),
            "added");
  for (int i = 0; i < 7; ++i) settle();  // time enough for a load that was let through
  EXPECT_EQ(evaluate(app, "String(document.querySelector('iframe').contentWindow.location.href)"), "about:blank");
}

// The page's own requests reach no host: only the HTTP component, with its
// allow-list, may. A listener on a loopback port off the list never sees a
// connection, whatever the page tries.
TEST_F(Lifecycle, the_page_by_itself_reaches_no_other_origin) {
  pelmor::testing::LocalServer listener(0, [](const pelmor::testing::ReceivedRequest&, const auto& send) {
    send("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 2\r\n\r\nok");
  });
  create_main_window(app);
  auto* view = WEBKIT_WEB_VIEW(app.view);
  for (int i = 0; i < 200 && webkit_web_view_is_loading(view); ++i) settle();
  const std::string script = "const base = 'http://127.0.0.1:" + std::to_string(listener.port()) + R"JS(/';
      const settle = (start) => new Promise((resolve) => {
        try { start(resolve); } catch (e) { resolve("refused"); }
      });
      const fetched = await settle((resolve) => fetch(base + "fetch").then(
          async (r) => resolve("read " + await r.text()), () => resolve("refused")));
      const image = await settle((resolve) => {
        const img = new Image();
        img.onload = () => resolve("loaded");
        img.onerror = () => resolve("refused");
        img.src = base + "image.png";
      });
      const socket = await settle((resolve) => {
        const ws = new WebSocket(base.replace("http:", "ws:") + "socket");
        ws.onopen = () => resolve("open");
        ws.onerror = () => resolve("refused");
      });
      try { navigator.sendBeacon(base + "beacon", "x"); } catch (e) {}
      const frame = document.createElement("iframe");
      frame.src = base + "frame";
      document.body.appendChild(frame);
      return [fetched, image, socket].join("|");)JS";
  EXPECT_EQ(await_in_page(app, script.c_str()), "refused|refused|refused");
  for (int i = 0; i < 7; ++i) settle();  // time enough for the beacon and the frame to go out
  EXPECT_EQ(listener.connections(), 0);
  // The page itself still runs: its module script and the lazily loaded parts.
  EXPECT_EQ(evaluate(app, "document.getElementById('root').childElementCount > 0"), "true");
}

TEST_F(Lifecycle, every_message_from_our_page_settles_even_a_malformed_one) {
  create_main_window(app);
  auto* view = WEBKIT_WEB_VIEW(app.view);
  for (int i = 0; i < 200 && webkit_web_view_is_loading(view); ++i) settle();
  EXPECT_EQ(await_in_page(app, R"JS(
      const handler = window.webkit.messageHandlers.pelmor;
      const replies = [await handler.postMessage(42), await handler.postMessage("{not json"),
                       await handler.postMessage(JSON.stringify({ args: {} })),
                       await handler.postMessage(JSON.stringify({ cmd: "window:close", args: {} })),
                       await handler.postMessage(JSON.stringify({ cmd: "tracking_status" })),
                       await handler.postMessage(JSON.stringify({ cmd: "tracking_status", args: { t: "a\ud800" } })),
                       await handler.postMessage('{"cmd":"tracking_status","args":{"a":' + "[".repeat(100000) +
                                                 "]".repeat(100000) + "}}")];
      return replies.join("|");)JS"),
            R"({"err":"malformed bridge message"}|{"err":"malformed bridge message"}|)"
            R"({"err":"malformed bridge message"}|{"err":"operation not allowed: window:close"}|)"
            R"({"err":"the application is still starting"}|{"err":"the application is still starting"}|)"
            R"({"err":"bridge message nested deeper than 64 levels"})");
}

TEST_F(Lifecycle, a_file_in_place_of_the_data_folder_fails_setup_with_the_io_error) {
  std::ofstream(data.file("com.torqa.pelmor")) << "in the way";
  auto ready = setup_app(app);
  ASSERT_FALSE(ready.ok());
  EXPECT_FALSE(ready.error().message.empty());
  EXPECT_FALSE(app.state);
}

}  // namespace
}  // namespace pelmor::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gtk_init(&argc, &argv);
  pelmor::shell::g_gtk = gtk_application_new("com.torqa.pelmor.lifecycle-test", G_APPLICATION_NON_UNIQUE);
  if (!g_application_register(G_APPLICATION(pelmor::shell::g_gtk), nullptr, nullptr)) return 1;
  return RUN_ALL_TESTS();
}
