#pragma once
// The WebDriver test program's hook: allows WebKit automation on the main web
// view's context and hands that one view to every automation session, so that
// WebKitWebDriver drives the real window. Linked only into the test program.
struct _WebKitWebContext;

namespace pelmor::shell {

struct App;

void allow_web_automation(App& app, _WebKitWebContext* context);

}  // namespace pelmor::shell
