#include "shell/asset_scheme.h"

#include <string>

#include "config/app_config.h"

namespace pelmor::shell {
namespace {

void finish(WebKitURISchemeRequest* request, int status, const std::string& body, const char* content_type) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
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
