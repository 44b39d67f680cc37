// The capability list as configured, and the opener's scope.
#include "shell/policy/capabilities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/app_config.h"
#include "shell/policy/glob.h"
#include "shell/policy/opener_scope.h"

namespace pelmor::shell {
namespace {

TEST(Capabilities, grants_the_operations_the_interface_uses_and_refuses_the_rest) {
  // Built from the configured list; check returns an ok result for a granted name and an error
  // naming it otherwise.
  Capabilities caps{config::granted_operations()};
  for (const char* op : {"clipboard:write_text", "dialog:save", "opener:open_url", "opener:open_path",
                         "opener:reveal_path", "http:fetch", "http:ack", "http:cancel", "process:restart", "app:version", "app:data_painted",
                         "window:set_size", "window:set_min_size", "window:set_resizable", "window:center",
                         "window:start_dragging", "window:toggle_maximize", "updater:check",
                         "updater:download_and_install", "updater:state"}) {
    EXPECT_TRUE(caps.check(op).ok()) << op;
  }
  // Refused names include other operations of granted components, such as process:exit and
  // window:close, a component name differing only in case, and the empty string; each error is the
  // fixed prefix plus the name.
  for (const char* op : {"process:exit", "clipboard:read_text", "clipboard:write_image", "window:hide", "window:close",
                         "window:set_position", "window:set_title", "window:set_focus", "fs:write", "Clipboard:write_text",
                         ""}) {
    auto checked = caps.check(op);
    ASSERT_FALSE(checked.ok()) << op;
    EXPECT_EQ(checked.error().message, std::string("operation not allowed: ") + op);
  }
}

// The colon separates component operations from core commands such as tracking_status.
TEST(Capabilities, only_names_with_a_colon_are_component_operations) {
  EXPECT_TRUE(is_component_operation("clipboard:write_text"));
  EXPECT_FALSE(is_component_operation("tracking_status"));
}

struct OpenerCase {
  const char* url;
  bool allowed;
};

class OpenerUrls : public ::testing::TestWithParam<OpenerCase> {};

TEST_P(OpenerUrls, follow_the_scope) {
  // The scope is rebuilt from the configured patterns for each case.
  OpenerScope scope{config::opener_url_scope()};
  auto [url, allowed] = GetParam();
  auto checked = scope.check_url(url);
  EXPECT_EQ(checked.ok(), allowed) << url;
  if (!allowed) {
    EXPECT_EQ(checked.error().message, std::string("url not allowed by the opener scope: ") + url);
  }
}

// Cases: http and https in either case, mailto and tel pass; the system preferences URL passes
// only with the screen capture query, not another; file, javascript, smb, a bare host, the empty
// string and a URL containing a newline are refused.
INSTANTIATE_TEST_SUITE_P(
    Scope, OpenerUrls,
    ::testing::Values(OpenerCase{"https://accounts.google.com/o/oauth2/v2/auth?x=1", true},
                      OpenerCase{"http://example.com/", true}, OpenerCase{"HTTPS://example.com/", true},
                      OpenerCase{"mailto:someone@example.com", true}, OpenerCase{"tel:+4712345678", true},
                      OpenerCase{"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture", true},
                      OpenerCase{"x-apple.systempreferences:com.apple.preference.security?Privacy_Camera", false},
                      OpenerCase{"file:///etc/passwd", false}, OpenerCase{"javascript:alert(1)", false},
                      OpenerCase{"smb://server/share", false}, OpenerCase{"https://example.com/\nx", false},
                      OpenerCase{"example.com", false}, OpenerCase{"", false}));

// check_saved_path asks the callback about the exact string, with no normalisation: the "./" form,
// a relative name and the empty path are all refused with the fixed prefix plus the path.
TEST(OpenerScope, opens_only_paths_the_save_dialog_returned) {
  std::set<std::string, std::less<>> saved{"/home/u/Invoice 7.pdf"};
  // std::less<> makes the set transparent, so contains takes the string_view without building a
  // std::string.
  auto is_saved = [&](std::string_view p) { return saved.contains(p); };
  EXPECT_TRUE(check_saved_path("/home/u/Invoice 7.pdf", is_saved).ok());
  for (const char* path : {"/home/u/other.pdf", "/home/u/./Invoice 7.pdf", "Invoice 7.pdf", ""}) {
    auto checked = check_saved_path(path, is_saved);
    ASSERT_FALSE(checked.ok()) << path;
    EXPECT_EQ(checked.error().message,
              std::string("path not allowed: only files saved through the save dialog can be opened: ") + path);
  }
}

// A star matches any run, including none; a question mark is only itself; and the whole text must
// match, so "abcd" fails "a*c" and an empty pattern does not match "a".
TEST(Glob, stars_match_any_run_and_nothing_else_is_special) {
  EXPECT_TRUE(glob_match("a*c", "abbbc"));
  EXPECT_TRUE(glob_match("a*c", "ac"));
  EXPECT_TRUE(glob_match("*b*", "abc"));
  EXPECT_TRUE(glob_match("a?b", "a?b"));
  EXPECT_FALSE(glob_match("a?b", "axb"));
  EXPECT_FALSE(glob_match("a*c", "abcd"));
  EXPECT_FALSE(glob_match("", "a"));
}

}  // namespace
}  // namespace pelmor::shell
