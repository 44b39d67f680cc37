#pragma once
// Serves an embedded page and its files on pelmor://localhost/, registered as a
// secure, CORS-enabled scheme (module scripts, Web Crypto).
#include <webkit2/webkit2.h>

#include <span>

#include "shell/assets/asset_table.h"

namespace pelmor::shell {

// `assets` must outlive the context (the generated tables are static).
void register_asset_scheme(WebKitWebContext* context, std::span<const AssetEntry> assets);

}  // namespace pelmor::shell
