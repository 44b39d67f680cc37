#pragma once

namespace pelmor::shell {

// The user script that defines window.__PELMOR__ and the drag regions.
extern const char* const kBridgeScript;

// The attribute that marks an element as a window-drag region.
inline constexpr const char* kDragRegionAttribute = "data-pelmor-drag-region";

}  // namespace pelmor::shell
