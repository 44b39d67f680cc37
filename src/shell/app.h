#pragma once
// The application object shared by the shell's parts, and the life-cycle
// handlers. Main thread only.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string_view>

#include "shell/main_window.h"
#include "shell/policy/drawing_path.h"
#include "shell/shell.h"

namespace pelmor::shell {

class Bridge;
class HttpClient;
class Tray;
struct WebViewKeeper;

// The Dock's activation policy. There is no Dock here: the policy is only
// recorded, so that hiding and showing keep the same order of steps.
enum class ActivationPolicy { Regular, Accessory };

struct App {
  GtkApplication* gtk = nullptr;
  Hooks hooks;
  GtkWindow* window = nullptr;  // label "main"; never destroyed while running
  GtkWidget* view = nullptr;    // the WebKitWebView
  std::unique_ptr<AppState> state;
  CommandRunner commands;
  std::unique_ptr<Bridge> bridge;
  std::shared_ptr<HttpClient> http;  // the page's requests; cancelled when it reloads
  int open_requests = 0;             // http:fetch requests the page has not seen end
  std::unique_ptr<WebViewKeeper> view_keeper;  // lets the hidden page go, makes it again
  nlohmann::json kept_place;  // where the page let go last was; handed to the next page
  std::optional<bool> tray_host;  // whether a tray host was found at start-up
  std::optional<DrawingPath> drawing;  // see drawing_path(); the machine does not change under us
  std::optional<WindowPlacement> placement;  // where the window was when it hid
  bool panel_dark = false;  // the desktop's own theme is dark (for the tray glyph)
  std::unique_ptr<Tray> tray;
  bool set_up = false;
  std::optional<int> exit_code;  // set by the program's own exit
  bool restart = false;
  ActivationPolicy policy = ActivationPolicy::Regular;  // none is set at start

  App();
  ~App();
};

// How the page is drawn here, chosen on first use (logged when it is the
// software path) and kept in app.drawing.
DrawingPath drawing_path(App& app);

// Setup hook: data folder, database, AppState, commands, sampler, tray.
Result<void> setup_app(App& app);

enum class WindowEvent { CloseRequested, Other };
void handle_window_event(App& app, WindowEvent event);

enum class RunEvent { Reopen, ExitRequested, Other };
// exit_code: the code of an exit request, or nothing for an exit the program did
// not ask for itself.
void handle_run_event(App& app, RunEvent event, std::optional<int> exit_code = std::nullopt);

// "open", "pause", "quit"; other ids do nothing. Callable without a tray host.
void handle_tray_menu_event(App& app, std::string_view id);

void hide_to_menubar(App& app);
void show_main_window(App& app);

// The program's own exit with a code (raises an exit request with that code).
void exit_app(App& app, int code);

}  // namespace pelmor::shell
