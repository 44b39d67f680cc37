#pragma once
// UTF-8 repair for text that comes from outside (stored rows, window titles).
#include <string>
#include <string_view>

namespace pelmor::util {

// Returns bytes unchanged when they are valid UTF-8; otherwise every maximal
// invalid subsequence is replaced by U+FFFD. Never fails.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace pelmor::util
