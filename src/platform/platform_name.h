#pragma once
// The platform this build runs on, as tracking_status and the page's shell values
// give it: the interface shows its macOS-only prompts only for "macos", and its
// Linux font stacks only for "linux".
#include <string_view>

namespace pelmor::platform {

inline constexpr std::string_view kPlatformName = "linux";

}  // namespace pelmor::platform
