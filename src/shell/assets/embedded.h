#pragma once
// The tables generated at build time by embed_assets.
#include <span>

#include "shell/assets/asset_table.h"

namespace pelmor::shell {

std::span<const AssetEntry> ui_assets();    // the built interface
std::span<const AssetEntry> icon_assets();  // the drawn icons ("/32x32.png", "/tray.png", ...)

}  // namespace pelmor::shell
