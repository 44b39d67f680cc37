#pragma once
// The desktop shell's entry: assembles the GTK application, its window, tray
// icon and bridge, and runs the main loop. main.cpp supplies what the shell does
// not own (the commands, the sampler, the save-path registry) through Hooks.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/assets/asset_table.h"
#include "util/result.h"

namespace pelmor {
struct AppState;
}
struct _WebKitWebContext;  // WebKitWebContext, kept out of this header

namespace pelmor::shell {

struct App;

// A minute: a glance at another window keeps the page as it was; a window left
// hidden (most of a tracker's day) gives its web process back, and showing it
// again costs one page load.
inline constexpr std::chrono::milliseconds kReleaseViewAfter{60'000};

// Runs one application command; done gets the reply envelope text
// ({"ok":…} / {"err":"…"}) exactly once, on any thread.
using CommandRunner =
    std::function<void(std::string_view name, const nlohmann::json& args, std::function<void(std::string)> done)>;

struct Hooks {
  // Setup step 4 follow-up: the command runner over the one AppState.
  std::function<Result<CommandRunner>(AppState& state)> make_commands;
  // Setup step 5: start the sampler. May be empty until the sampler exists.
  std::function<void(AppState& state)> start_sampler;
  // When the application ends cleanly, after the main loop and before the
  // process exits or execs itself again, and when the display goes away: the
  // sampler stores the sample it holds back and samples no more. May be empty;
  // called also in a process whose setup never ran (a second launch), and may
  // be called twice.
  std::function<void()> stop_sampler;
  // The save dialog's answers, for save_pdf and the opener.
  std::function<void(std::string path)> add_saved_path;
  std::function<bool(std::string_view path)> is_saved_path;
  // The page and its files; empty means the built interface. Test programs show
  // a page of their own.
  std::span<const AssetEntry> page_assets;
  // Test programs only: the origin that stands in for Google's sign-in, token and
  // Calendar addresses. The application leaves it empty.
  std::string google_origin;
  // Test programs only: the origin that stands in for the AI services (the
  // gateway's and Anthropic's base paths below it). The application leaves it empty.
  std::string model_origin;
  // Called once after a successful setup. The application leaves it empty; test
  // programs use it to probe the real window.
  std::function<void(App& app)> after_setup;
  // Called with the main view's web context before the view is made. The
  // application leaves it empty; a test program that lets WebDriver drive the real
  // window sets it, and the view is then made controllable by automation.
  std::function<void(App& app, _WebKitWebContext* context)> automate;
  // Answers the save dialog without showing it: the chosen path, or nothing for a
  // cancel. The application leaves it empty; only a test program sets it.
  std::function<std::optional<std::string>(const std::string& default_path)> answer_save_dialog;
  // Takes the opener's in-scope URLs instead of the desktop's default handler, so
  // that no real browser starts. The application leaves it empty; only a test
  // program sets it.
  std::function<Result<void>(const std::string& url)> open_url;
  // How long the window stays hidden before its web view (and web process) is let
  // go; test programs shorten it.
  std::chrono::milliseconds release_view_after = kReleaseViewAfter;
};

// Runs the application; returns the process exit code. A restart request execs
// the program again instead of returning.
int run(int argc, char** argv, Hooks hooks);

}  // namespace pelmor::shell
