#pragma once
// The page ↔ shell bridge: a script message handler with reply. Application
// commands go to the command runner; component operations pass the capability
// check, then their handler. Messages from any page but our own get no answer.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/components/component_table.h"
#include "shell/policy/capabilities.h"

namespace pelmor::shell {

struct App;

class Bridge {
 public:
  explicit Bridge(App& app);

  // Injects window.__PELMOR__, the build values and the shell values (our page
  // only) and listens for its messages.
  void attach(WebKitUserContentManager* manager);

  ComponentTable& components() { return components_; }

  // Pushes an event to the page's on(channel) listeners; dropped when the view
  // shows anything but our page. Main thread only.
  void emit(std::string_view channel, const Json& payload);

  // Messages from the page not answered yet (a command still running, a dialog
  // still open, a request waiting for its head). Main thread only.
  int unanswered() const { return unanswered_; }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(const std::string& text, WebKitScriptMessageReply* reply, JSCContext* context);

  App& app_;
  Capabilities capabilities_;
  ComponentTable components_;
  int unanswered_ = 0;
};

// True for a URI on the application's own origin (the asset scheme, or the
// development server in a development build).
bool is_own_page(const char* uri);

// The page the window loads.
std::string start_page();

}  // namespace pelmor::shell
