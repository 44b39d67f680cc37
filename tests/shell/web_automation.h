#pragma once
// The WebDriver test program's hook: allows WebKit automation on the main web
// view's context and hands that one view to every automation session, so that
// WebKitWebDriver drives the real window. Linked only into the test program.
#include <optional>
#include <string>

struct _WebKitWebContext;

namespace pelmor::shell {

struct App;

void allow_web_automation(App& app, _WebKitWebContext* context);

// The save dialog of the test program: with PELMOR_TEST_SAVE_DIR set, the file
// name it was offered inside that folder; without it, a cancel.
std::optional<std::string> answer_save_dialog_for_tests(const std::string& default_path);

}  // namespace pelmor::shell
