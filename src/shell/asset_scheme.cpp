#include "shell/asset_scheme.h"

#include <string>

#include "config/app_config.h"

namespace pelmor::shell {
namespace {

// The page reaches the network only through the HTTP component, whose
// allow-list then decides: its own fetches, images, sockets, beacons, frames and
// workers may reach nothing but our own scheme, and data:/blob: where the
// interface shows images and fonts. Styles may be inline (React sets them); they
// load nothing the other sources do not allow. The development server's page is
// not served here and so keeps its own rules.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; "
    "media-src 'self' data: blob:; frame-src 'self'; worker-src 'self' blob:; "
    "manifest-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'";

void finish(WebKitURISchemeRequest* request, int status, const std::string& body, const char* content_type) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Only pelmor://localhost/… is ours; any other host is a 404 like an unknown path.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const std::span<const AssetEntry>*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string origin(config::kAppOrigin);
  std::string_view text(uri ? uri : "");
  if (text.starts_with(origin + "/")) {
    if (auto asset = serve_asset(assets, text.substr(origin.size()))) {
      return finish(request, 200, asset->body, std::string(asset->content_type).c_str());
    }
  }
  finish(request, 404, "not found", "text/plain; charset=utf-8");
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::span<const AssetEntry> assets) {
  std::string scheme(config::kAssetScheme);
  auto* table = new std::span<const AssetEntry>(assets);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, table, [](gpointer data) {
    delete static_cast<std::span<const AssetEntry>*>(data);
  });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace pelmor::shell
