// The desktop shell with the drafts test page in place of the interface. The
// page's reports (message handler "report") are printed on standard output, one
// line "harness <json>" each, for the test that runs this program.
#include <webkit2/webkit2.h>

#include <cstdio>

#include "shell/app.h"
#include "shell/shell.h"

namespace pelmor::shell {
std::span<const AssetEntry> harness_assets();  // generated from the built test page
}

namespace {

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  std::printf("harness %s\n", text);
  std::fflush(stdout);
  g_free(text);
}

void listen_for_reports(pelmor::shell::App& app) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(app.view));
  g_signal_connect(manager, "script-message-received::report", G_CALLBACK(on_report), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "report");
}

}  // namespace

int main(int argc, char** argv) {
  pelmor::shell::Hooks hooks;
  hooks.page_assets = pelmor::shell::harness_assets();
  hooks.after_setup = listen_for_reports;
  return pelmor::shell::run(argc, argv, std::move(hooks));
}
