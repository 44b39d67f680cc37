#pragma once
// The WebDriver test program's hook: allows WebKit automation on the main web
// view's context and hands that one view to every automation session, so that
// WebKitWebDriver drives the real window. Linked only into the test program.
#include <chrono>
#include <optional>
#include <string>

#include "util/result.h"

struct _WebKitWebContext;

namespace pelmor::shell {

struct App;

void allow_web_automation(App& app, _WebKitWebContext* context);

// The save dialog of the test program: with PELMOR_TEST_SAVE_DIR set, the file
// name it was offered inside that folder; without it, a cancel.
std::optional<std::string> answer_save_dialog_for_tests(const std::string& default_path);

// The test program's browser: with PELMOR_TEST_OPENED_URLS naming a file, each URL
// is appended to it as one line for the test to act on; without it, opening fails.
Result<void> record_opened_url_for_tests(const std::string& url);

// Google's sign-in, token and Calendar addresses in the test program: the fake on
// the allow-listed loopback port.
inline constexpr const char* kGoogleStandInForTests = "http://127.0.0.1:8791";
// The AI services' base addresses in the test program: the fake on the same port.
inline constexpr const char* kModelStandInForTests = "http://127.0.0.1:8791";

// How long the hidden window keeps its web view: PELMOR_TEST_RELEASE_AFTER_MS
// when set to a number, else the application's own delay.
std::chrono::milliseconds release_view_after_for_tests();

}  // namespace pelmor::shell
