#pragma once
// Serves the embedded interface on pelmor://localhost/, registered as a secure,
// CORS-enabled scheme (module scripts, Web Crypto).
#include <webkit2/webkit2.h>

namespace pelmor::shell {

void register_asset_scheme(WebKitWebContext* context);

}  // namespace pelmor::shell
