#pragma once
#include <string_view>

namespace pelmor::shell {

// Whole-text match where "*" stands for any run of characters (also none) and
// every other character stands for itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace pelmor::shell
