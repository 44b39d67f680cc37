#pragma once
// The name a save dialog's answer is saved under.
#include <string>
#include <vector>

namespace pelmor::shell {

// The path unchanged when its file name ends in "." + one of extensions (any
// case); else with "." + the first extension added. No extensions: unchanged.
std::string ensure_extension(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace pelmor::shell
