#include "config/app_config.h"

#include <array>

#ifndef PELMOR_VERSION
#error "PELMOR_VERSION names the build's version"
#endif
#ifndef PELMOR_UPDATE_ENDPOINT
#define PELMOR_UPDATE_ENDPOINT ""
#endif
#ifndef PELMOR_UPDATE_PUBKEY
#define PELMOR_UPDATE_PUBKEY ""
#endif

namespace pelmor::config {
namespace {

// Operations the page can reach. Anything else (process exit, clipboard read,
// hiding, closing, moving, retitling or focusing the window) is refused.
constexpr std::array<std::string_view, 20> kGranted = {
    "app:data_painted",
    "app:version",
    "clipboard:write_text",
    "dialog:save",
    "http:fetch",
    "http:ack",
    "http:cancel",
    "opener:open_url",
    "opener:open_path",
    "opener:reveal_path",
    "process:restart",
    "updater:check",
    "updater:download_and_install",
    "updater:state",
    "window:set_size",
    "window:set_min_size",
    "window:set_resizable",
    "window:center",
    "window:start_dragging",
    "window:toggle_maximize",
};

#ifdef PELMOR_TEST_ORIGINS
// Test programs serve their fakes (language model, Google, feeds) here. Any local
// user can bind a port first, so the program users run never admits these.
constexpr std::array<std::string_view, 2> kTestOrigins = {
    "http://127.0.0.1:8791",
    "http://localhost:8791",
};
#else
constexpr std::array<std::string_view, 0> kTestOrigins = {};
#endif

// The test origins close the list, each as "<origin>/*".
constexpr std::array<std::string_view, 8 + kTestOrigins.size()> kHttpAllow = {
    "https://ai-gateway.vercel.sh/*",
    "https://api.anthropic.com/*",
    "https://calendar.google.com/*",
    "https://oauth2.googleapis.com/*",
    "https://www.googleapis.com/*",
    "https://outlook.live.com/*",
    "https://outlook.office365.com/*",
    "https://*.icloud.com/*",
#ifdef PELMOR_TEST_ORIGINS
    "http://127.0.0.1:8791/*",
    "http://localhost:8791/*",
#endif
};

constexpr std::array<std::string_view, 5> kOpenerScope = {
    "mailto:*",
    "tel:*",
    "http://*",
    "https://*",
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture",
};

}  // namespace

bool dev_server() {
#ifdef PELMOR_DEV_SERVER
  return true;
#else
  return false;
#endif
}

std::string_view version() { return PELMOR_VERSION; }
std::string_view update_endpoint() { return PELMOR_UPDATE_ENDPOINT; }
std::string_view update_pubkey() { return PELMOR_UPDATE_PUBKEY; }
std::string_view google_client_id() { return PELMOR_GOOGLE_CLIENT_ID; }
std::string_view google_client_secret() { return PELMOR_GOOGLE_CLIENT_SECRET; }
std::span<const std::string_view> granted_operations() { return kGranted; }
std::span<const std::string_view> http_allow_list() { return kHttpAllow; }
std::span<const std::string_view> test_origins() { return kTestOrigins; }
std::span<const std::string_view> opener_url_scope() { return kOpenerScope; }

}  // namespace pelmor::config
