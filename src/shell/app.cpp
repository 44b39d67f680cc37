// Start-up, setup and the life-cycle handlers: closing the window hides it, an
// exit request without a code hides it, "Quit Pelmor" exits with 0, a restart
// exits with a code and execs the program again.
#include "shell/app.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/db.h"
#include "platform/linux/paths.h"
#include "platform/linux/web_engine_env.h"
#include "shell/bridge.h"
#include "shell/command_line.h"
#include "shell/components/components.h"
#include "shell/display_loss.h"
#include "shell/gl_devices.h"
#include "shell/http/http_client.h"
#include "shell/main_window.h"
#include "shell/quit_signal.h"
#include "shell/remote_quit.h"
#include "shell/restart.h"
#include "shell/tray.h"
#include "shell/tray_host.h"
#include "shell/web_view.h"
#include "state/app_state.h"

namespace pelmor::shell {

App::App() = default;
App::~App() = default;

namespace {

// The application's own connection once registered, else the session bus.
GDBusConnection* session_bus(App& app) {
  GDBusConnection* bus = app.gtk ? g_application_get_dbus_connection(G_APPLICATION(app.gtk)) : nullptr;
  if (bus) return bus;
  static GDBusConnection* fallback = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return fallback;
}

}  // namespace

Result<void> setup_app(App& app) {
  platform::linux_impl::XdgPaths paths(std::string(config::kIdentifier));
  auto dir = paths.data_dir();
  if (!dir) return dir.error();
  if (auto made = platform::create_private_dir(*dir); !made) return made;
  auto conn = db::open(*dir + "/pelmor.db");
  if (!conn) return conn.error();
  app.state = std::make_unique<AppState>(std::move(*conn));
  if (app.hooks.make_commands) {
    auto commands = app.hooks.make_commands(*app.state);
    if (!commands) return commands.error();
    app.commands = std::move(*commands);
  }
  // Step 5: the sampler starts here, after AppState exists and before the tray.
  if (app.hooks.start_sampler) app.hooks.start_sampler(*app.state);
  std::string icon_dir = std::string(g_get_user_cache_dir()) + "/" + std::string(config::kIdentifier) + "/icons";
  auto tray = Tray::create(app, icon_dir);
  if (!tray) return tray.error();
  app.tray = std::move(*tray);
  if (!app.tray_host) app.tray_host = tray_host_registered(session_bus(app));
  if (!*app.tray_host) std::fprintf(stderr, "%s\n", kNoTrayHostLine);
  app.set_up = true;
  return {};
}

void handle_window_event(App& app, WindowEvent event) {
  if (event == WindowEvent::CloseRequested) hide_to_menubar(app);
}

void handle_run_event(App& app, RunEvent event, std::optional<int> exit_code) {
  switch (event) {
    case RunEvent::Reopen:
      show_main_window(app);
      break;
    case RunEvent::ExitRequested:
      if (!exit_code) return hide_to_menubar(app);
      app.exit_code = exit_code;
      g_application_quit(G_APPLICATION(app.gtk));
      break;
    case RunEvent::Other:
      break;
  }
}

void handle_tray_menu_event(App& app, std::string_view id) {
  if (id == "open") {
    show_main_window(app);
  } else if (id == "pause") {
    if (!app.state) return;
    bool paused = app.state->paused.load();
    app.state->paused.store(!paused);
  } else if (id == "quit") {
    exit_app(app, 0);
  }
}

// The policy switches even without a window.
void hide_to_menubar(App& app) {
  keep_window_placement(app);
  if (app.window) gtk_widget_hide(GTK_WIDGET(app.window));
  app.policy = ActivationPolicy::Accessory;
}

void show_main_window(App& app) {
  app.policy = ActivationPolicy::Regular;
  if (!app.window) return;
  restore_window_placement(app);
  gtk_widget_show(GTK_WIDGET(app.window));
  gtk_window_present(app.window);
}

void exit_app(App& app, int code) { handle_run_event(app, RunEvent::ExitRequested, code); }

DrawingPath drawing_path(App& app) {
  if (!app.drawing) {
    app.drawing = choose_drawing_path(read_drawing_facts());
    if (*app.drawing == DrawingPath::without_compositing) {
      std::fprintf(stderr, "pelmor: software GL, drawing without compositing\n");
    }
  }
  return *app.drawing;
}

namespace {

constexpr std::string_view kGlOffNotice = "Disabled hardware acceleration because GTK failed to initialize GL";

// The engine says so when GTK's GL is off; here that is this program's choice.
void drop_gl_off_notice(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (message && std::string_view(message).starts_with(kGlOffNotice)) return;
  g_log_default_handler(domain, level, message, nullptr);
}

[[noreturn]] void fail_setup(const Error& error) {
  std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", error.message.c_str());
  std::exit(101);
}

void on_activate(GApplication*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.window) return handle_run_event(app, RunEvent::Reopen);
  // Before the page is made: it is told whether its texts may promise a tray icon.
  app.tray_host = tray_host_registered(session_bus(app));
  // The page loads while setup runs; the window shows once the main loop is free
  // to draw it, so that it never stands on screen unpainted.
  create_main_window(app, false);
  if (auto ready = setup_app(app); !ready) fail_setup(ready.error());
  show_main_window(app);
  // The previous version was kept until this one started.
  remove_replaced_versions();
  if (app.hooks.after_setup) app.hooks.after_setup(app);
}

// The desktop's own quit action (an exit the program did not request) hides.
void on_quit_action(GSimpleAction*, GVariant*, gpointer data) {
  handle_run_event(*static_cast<App*>(data), RunEvent::ExitRequested);
}

// "Quit Pelmor" asked for from outside: the desktop entry's action, `--quit`.
void on_quit_pelmor_action(GSimpleAction*, GVariant*, gpointer data) {
  handle_tray_menu_event(*static_cast<App*>(data), "quit");
}

void add_action(App& app, const char* name, GCallback handler) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", handler, &app);
  g_action_map_add_action(G_ACTION_MAP(app.gtk), G_ACTION(action));
  g_object_unref(action);
}

// The desktop's own theme preference: a dark panel wants the tray's light glyph.
bool desktop_prefers_dark(GtkSettings* settings) {
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  bool named_dark = theme && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark || named_dark;
}

// In the primary instance only (a second launch activates the primary and
// returns): it holds itself, since a hidden window keeps it running, quits on
// SIGTERM, has the sampler store its held sample should the display go away,
// and asks the theme for its dark variant, so that native dialogs and the lists
// of the page's selects are dark like the page. The desktop's own preference is
// read first.
void on_startup(GApplication* gtk, gpointer data) {
  auto& app = *static_cast<App*>(data);
  g_application_hold(gtk);
  quit_on_terminate(app);
  store_before_display_loss(app);
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  app.panel_dark = desktop_prefers_dark(settings);
  g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

// Answers the command line's own requests; nothing when the program should start.
std::optional<int> answer_command_line(int argc, char** argv) {
  std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  CommandLine line = read_command_line(args);
  switch (line.what) {
    case Invocation::Start:
      return std::nullopt;
    case Invocation::Quit:
      return quit_running_instance(config::kIdentifier, "quit-pelmor");
    case Invocation::Version:
      std::printf("%s\n", version_text().c_str());
      return 0;
    case Invocation::Help:
      std::printf("%s", usage_text().c_str());
      return 0;
    case Invocation::Misused:
      std::fprintf(stderr, "pelmor: %s\n%s", line.problem.c_str(), usage_text().c_str());
      return kMisusedStatus;
  }
  return std::nullopt;
}

}  // namespace

int run(int argc, char** argv, Hooks hooks) {
  if (auto answered = answer_command_line(argc, argv)) return *answered;
  std::vector<std::string> original(argv, argv + argc);
  App app;
  app.hooks = std::move(hooks);
  app.bridge = std::make_unique<Bridge>(app);
  register_components(app.bridge->components(), app);

  // Before GTK starts: its own GL (GLX, for GL areas and GL visuals) serves no
  // page drawn without compositing, and starting it loads and starts a software
  // renderer of its own (here some 35 ms of CPU and 2 MiB, on the way to the
  // first window; on a busy machine up to a fifth of a second of waiting).
  // Nor does the engine's EGL in this process, which loaded Mesa's driver and
  // with it libLLVM (25 MiB of this process and some 100 ms before the page's
  // process started); the page's process has its own.
  if (drawing_path(app) == DrawingPath::without_compositing) {
    if (platform::linux_impl::set_program_env("GDK_GL", "disable")) {
      g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, drop_gl_off_notice, nullptr);
    }
    start_egl_without_drivers();
  }
  app.gtk = gtk_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.gtk, "activate", G_CALLBACK(on_activate), &app);
  add_action(app, "quit", G_CALLBACK(on_quit_action));
  add_action(app, "quit-pelmor", G_CALLBACK(on_quit_pelmor_action));
  g_signal_connect(app.gtk, "startup", G_CALLBACK(on_startup), &app);
  // Window and dialog titles that do not set their own (the save dialog's) say this.
  g_set_application_name(std::string(config::kProductName).c_str());

  // Our own flags are not GTK's; the application sees only the program name.
  int status = g_application_run(G_APPLICATION(app.gtk), 1, argv);
  // Every clean way out ends the loop first ("Quit Pelmor" from the tray, the
  // desktop entry or --quit, SIGTERM, a restart). Still on the bus meanwhile,
  // so --quit returns only after the sampler's last write.
  if (app.hooks.stop_sampler) app.hooks.stop_sampler();
  g_object_unref(app.gtk);
  app.gtk = nullptr;
  if (app.restart) restart_program(original);
  // AppState lives until the process ends: the sampler thread still holds it.
  (void)app.state.release();
  return app.exit_code.value_or(status);
}

}  // namespace pelmor::shell
