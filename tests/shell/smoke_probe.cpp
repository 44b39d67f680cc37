/*
 * Installs a probe that waits for the application's own page to finish loading, runs a script in
 * that page through its bridge object, and prints the answers as one line on standard output.
 * install_smoke_probe connects on_load_changed to the view's load-changed signal. That handler
 * acts only once: on the first finished load of an own page, it disconnects itself and starts the
 * script asynchronously, with on_probe_done as the callback. on_probe_done prints either the
 * script's JSON string or a fixed failure object, flushes, and can then ask the page for one
 * restart.
 */
#include "smoke_probe.h"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/app.h"
#include "shell/bridge.h"

namespace pelmor::shell {

namespace {

// WebKit runs this as the body of an async function, so top-level await works and the returned
// string becomes the call's result. The streamed case resolves in one of two ways: with the count
// and joined text of the base64-decoded chunks plus the final event, or with the fetch's own head
// when that head carries an error, so the promise never waits for events that cannot come.
constexpr const char* kProbe = R"JS(
  const bridge = window.__PELMOR__;
  const status = await bridge.post({ cmd: "tracking_status", args: {} });
  const refused = await bridge.post({
    cmd: "http:fetch",
    args: { rid: 1, url: "https://example.com/", method: "GET", headers: [] },
  });
  const exit = await bridge.post({ cmd: "process:exit", args: { code: 0 } });
  const unknown = await bridge.post({ cmd: "no_such_command", args: {} });
  // A streamed body through the bridge's events (a server on 127.0.0.1:8791).
  const streamed = await new Promise((resolve) => {
    const chunks = [];
    const stop = bridge.on("http:body:2", (event) => {
      if (event.chunk !== undefined) return void chunks.push(atob(event.chunk));
      stop();
      resolve({ pieces: chunks.length, text: chunks.join(""), end: event });
    });
    bridge
      .post({ cmd: "http:fetch", args: { rid: 2, url: "http://127.0.0.1:8791/events", method: "GET", headers: [] } })
      .then((head) => {
        if ("err" in head) {
          stop();
          resolve(head);
        }
      });
  });
  const root = document.getElementById("root");
  return JSON.stringify({ page: location.href, title: document.title, shell: document.body.dataset.shell ?? null,
                          rootText: root ? root.textContent.slice(0, 80) : null, status, refused, exit, unknown, streamed });
)JS";

void on_probe_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A null value means the script threw or the call failed; the line still starts with the same
  // prefix, so a reader of standard output gets one line either way.
  if (!value) {
    std::printf("smoke-probe {\"failed\":true}\n");
    g_clear_error(&error);
  } else {
    char* text = jsc_value_to_string(value);
    std::printf("smoke-probe %s\n", text);
    g_free(text);
    g_object_unref(value);
  }
  // Flushed at once so a test reading a pipe sees the line before the process restarts or is quit;
  // stdout to a pipe is otherwise block-buffered.
  std::fflush(stdout);
  // PELMOR_SMOKE_RESTART=1: the page asks for one restart; the program that
  // comes back sees "done" and stays.
  if (const char* restart = std::getenv("PELMOR_SMOKE_RESTART"); restart && std::string_view(restart) == "1") {
    setenv("PELMOR_SMOKE_RESTART", "done", 1);
    // Fired without a callback: nothing here waits for the restart's answer.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view),
                                        "window.__PELMOR__.post({ cmd: 'process:restart', args: {} })", -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Earlier load stages and pages that are not the application's own, such as an error or foreign
  // page, are ignored and keep the handler connected.
  if (event != WEBKIT_LOAD_FINISHED || !is_own_page(webkit_web_view_get_uri(view))) return;
  // Disconnecting before running the probe keeps a later reload of the same page from starting a
  // second probe in this process.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  webkit_web_view_call_async_javascript_function(view, kProbe, -1, nullptr, nullptr, nullptr, nullptr, on_probe_done,
                                                 nullptr);
}

}  // namespace

void install_smoke_probe(App& app) {
  g_signal_connect(app.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace pelmor::shell
