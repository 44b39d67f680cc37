#pragma once
// Build-time configuration of the application: identity, the one window, the
// component operations the page may call, and the URL scopes of the HTTP client
// and the opener. Fixed in the program; nothing here is read at run time.
#include <span>
#include <string_view>

namespace pelmor::config {

inline constexpr std::string_view kIdentifier = "com.torqa.pelmor";
inline constexpr std::string_view kProductName = "Pelmor";
inline constexpr std::string_view kAuthor = "torqa";
inline constexpr std::string_view kDescription = "Pelmor — the timesheet that writes itself";

// The page's own origin: the asset scheme and its one host.
inline constexpr std::string_view kAssetScheme = "pelmor";
inline constexpr std::string_view kAppOrigin = "pelmor://localhost";
inline constexpr std::string_view kStartPage = "pelmor://localhost/index.html";
// The interface's development server, used instead of the embedded page only by
// builds configured with PELMOR_DEV_SERVER=ON.
inline constexpr std::string_view kDevOrigin = "http://localhost:1420";

// Whether this build shows the development server's page.
bool dev_server();

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width, height;
  int min_width, min_height;
  bool resizable;
  bool decorated;
};
inline constexpr WindowConfig kMainWindow{"main", "Pelmor", 1100, 720, 880, 600, true, true};

// The project version ("0.1.3"), which also names the installed version folder.
std::string_view version();

// The update endpoint and its signing key are build options; empty means off.
std::string_view update_endpoint();
std::string_view update_pubkey();

// The built-in Google OAuth client (a desktop client), build options; empty when
// none was given, and then the user brings an own client.
std::string_view google_client_id();
std::string_view google_client_secret();

// Component operations ("component:operation") the main window may call.
std::span<const std::string_view> granted_operations();

// URL patterns of the HTTP client (each "scheme://host[:port]/path-glob"; a host
// "*.example.com" matches any subdomain, never example.com itself).
std::span<const std::string_view> http_allow_list();

// Origins of the fakes that only a test build admits ("http://127.0.0.1:8791"),
// also on the allow-list there; none in the program users run.
std::span<const std::string_view> test_origins();

// URL patterns of the opener ("scheme:glob" over the whole URL).
std::span<const std::string_view> opener_url_scope();

}  // namespace pelmor::config
