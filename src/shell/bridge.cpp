/*
 * Receives script messages from the web view and answers only the application's own page. Each
 * parsed message goes either to the command runner, which answers later through a task posted to
 * the main thread, or to a component handler once the capability check passes. Every reply goes
 * back to the page as a string holding an {"ok": value} or {"err": message} envelope. PendingReply
 * ties each message's reply to the unanswered counter, which drops only when the last shared
 * reference goes. emit works the other way, evaluating a call to the injected _emit.
 */
#include "shell/bridge.h"

#include <memory>

#include "commands/message_text.h"
#include "config/app_config.h"
#include "shell/app.h"
#include "shell/bridge_script.h"
#include "shell/build_values_script.h"
#include "shell/main_loop.h"
#include "shell/page_handover.h"

namespace pelmor::shell {
namespace {

// Must match the signal detail in attach and window.webkit.messageHandlers.pelmor in the bridge
// script.
constexpr const char* kHandlerName = "pelmor";

// Holds what a late reply needs and counts itself among the bridge's unanswered
// messages until it goes; replies on the main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // Refers to Bridge::unanswered_, so the bridge must outlive every pending reply.
  int& unanswered;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c, int& count)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))), unanswered(count) {
    ++unanswered;
  }
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
    --unanswered;
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(const std::string& text) {
    // A string keeps the wire form simple: the page parses the envelope.
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

}  // namespace

std::string page_origin() { return std::string(config::dev_server() ? config::kDevOrigin : config::kAppOrigin); }

bool is_own_page(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  std::string origin = page_origin();
  // The origin must be followed by a slash or match exactly, so a longer host that merely begins
  // with the origin text is not taken as ours.
  return text.starts_with(origin + "/") || text == origin;
}

std::string start_page() { return config::dev_server() ? page_origin() + "/" : std::string(config::kStartPage); }

Bridge::Bridge(App& app) : app_(app), capabilities_(config::granted_operations()) {}

void Bridge::attach(WebKitUserContentManager* manager) {
  // Match patterns carry no port: the development server's is checked on every
  // message instead (is_own_page).
  std::string pattern = config::dev_server() ? "http://localhost/*" : page_origin() + "/*";
  const char* own[] = {pattern.c_str(), nullptr};
  auto* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // All three scripts use the same match patterns and run at document start in the top frame, so
  // the values exist before the page's own scripts run.
  std::string values = build_values_script(app_.hooks.google_origin, app_.hooks.model_origin);
  auto* build = webkit_user_script_new(values.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own, nullptr);
  webkit_user_content_manager_add_script(manager, build);
  webkit_user_script_unref(build);
  std::string shell_values = shell_values_script(app_.tray_host, app_.kept_place);
  auto* handed = webkit_user_script_new(shell_values.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own, nullptr);
  webkit_user_content_manager_add_script(manager, handed);
  webkit_user_script_unref(handed);
  g_signal_connect(manager, "script-message-with-reply-received::pelmor", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  // Only our own page is answered; the reply is dropped unanswered otherwise.
  if (!bridge.app_.view || !is_own_page(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(bridge.app_.view)))) return TRUE;
  // Anything but a string is answered as malformed, so every call from our page settles.
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup("");
  bridge.handle(text, reply, jsc_value_get_context(value));
  g_free(text);
  return TRUE;
}

void Bridge::handle(const std::string& text, WebKitScriptMessageReply* raw_reply, JSCContext* context) {
  // Made before parsing, so even a malformed message is counted and answered by the same path. The
  // count drops when every copy of answer and every handler holding it have let go.
  auto pending = std::make_shared<PendingReply>(raw_reply, context, unanswered_);
  auto answer = [pending](const Result<Json>& result) { pending->send(envelope_text(result)); };

  auto parsed = commands::parse_message(text);
  if (!parsed) return answer(parsed.error());
  Json message = std::move(*parsed);
  if (message.is_discarded() || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    return answer(make_error("malformed bridge message"));
  }
  std::string cmd = message["cmd"].get<std::string>();
  // A missing or null args becomes an empty object, so handlers can look up keys without a null
  // check.
  Json args = message.contains("args") ? message["args"] : Json::object();
  if (args.is_null()) args = Json::object();

  if (!is_component_operation(cmd)) {
    if (!app_.commands) return answer(make_error("the application is still starting"));
    // The reply may come from a worker; the last reference must drop on the main
    // thread, so it moves into the posted task.
    app_.commands(cmd, args, [pending](std::string envelope) mutable {
      post_to_main([pending = std::move(pending), envelope = std::move(envelope)] { pending->send(envelope); });
    });
    return;
  }
  // The capability check comes before the table lookup, so an operation that is not granted is
  // refused even when a handler exists. A granted operation with no handler gets the not-allowed
  // error.
  if (auto allowed = capabilities_.check(cmd); !allowed) return answer(allowed.error());
  const ComponentHandler* handler = components_.find(cmd);
  if (!handler) return answer(make_error("operation not allowed: " + cmd));
  (*handler)(args, [answer](Result<Json> result) { answer(result); });
}

void Bridge::emit(std::string_view channel, const Json& payload) {
  if (!app_.view) return;
  auto* view = WEBKIT_WEB_VIEW(app_.view);
  if (!is_own_page(webkit_web_view_get_uri(view))) return;
  // Both values are dumped as ASCII-only JSON with bad UTF-8 replaced, so the script stays one
  // valid expression. The && guard makes it do nothing when __PELMOR__ is absent.
  std::string script = "window.__PELMOR__&&window.__PELMOR__._emit(" +
                       Json(channel).dump(-1, ' ', true, Json::error_handler_t::replace) + "," +
                       payload.dump(-1, ' ', true, Json::error_handler_t::replace) + ")";
  // No callback is given, so the result and any script error are ignored.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace pelmor::shell
