#pragma once
// Standard Base64 with padding, through libsodium (strict: no blanks, no line
// breaks).
#include <optional>
#include <string>
#include <string_view>

namespace pelmor::updater {

std::optional<std::string> base64_decode(std::string_view text);

}  // namespace pelmor::updater
