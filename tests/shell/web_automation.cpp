/*
 * Test-only hooks. The first enables WebKit automation on the main view's context. The other three
 * replace, driven by the environment, the save dialog, the URL opener and the delay before the
 * hidden window's view is released. allow_web_automation passes the App as user data to
 * on_automation_started, which names each new session and hands it a create-web-view handler
 * returning the App's current view, or null when none exists. Each of the other three functions
 * reads one environment variable and falls back to a cancel, a failure or the application's own
 * delay when that variable is unset or unusable.
 */
#include "web_automation.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/app.h"
#include "shell/shell.h"

namespace pelmor::shell {
namespace {

// The session asks for a browsing context; the window has one view and no other
// may be opened, so every request gets the main view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  return app.view ? WEBKIT_WEB_VIEW(app.view) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "pelmor");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void allow_web_automation(App& app, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
}

std::optional<std::string> answer_save_dialog_for_tests(const std::string& default_path) {
  const char* dir = std::getenv("PELMOR_TEST_SAVE_DIR");
  // Only an absolute folder counts; an unset, empty or relative value acts as a cancel. For
  // example, a folder of /tmp/s with default_path docs/report.pdf gives /tmp/s/report.pdf.
  if (!dir || *dir != '/') return std::nullopt;
  auto name = std::filesystem::path(default_path).filename();
  // A default path ending in a slash has an empty file name, so it too is treated as a cancel.
  if (name.empty()) return std::nullopt;
  return (std::filesystem::path(dir) / name).string();
}

Result<void> record_opened_url_for_tests(const std::string& url) {
  const char* file = std::getenv("PELMOR_TEST_OPENED_URLS");
  if (!file || *file != '/') return make_error("could not open: the test program has no browser");
  std::ofstream out(file, std::ios::app);
  out << url << '\n';
  out.flush();
  // Checked after the flush, so both a file that could not be opened and a failed write end up
  // here.
  if (!out) return make_error(std::string("could not open: cannot write ") + file);
  return {};
}

std::chrono::milliseconds release_view_after_for_tests() {
  const char* text = std::getenv("PELMOR_TEST_RELEASE_AFTER_MS");
  if (!text || !*text) return kReleaseViewAfter;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  // The whole text must parse as a number: "250" gives 250 ms, while "250ms" or "-5" fall back to
  // the application's delay.
  return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : kReleaseViewAfter;
}

}  // namespace pelmor::shell
