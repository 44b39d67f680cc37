#pragma once
// Runs a function in a forked child and hands back what it produced: for work
// whose side effects must stay out of this process (what a library starts or
// caches on first use). The child shares no state back, only the text.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pelmor::util {

// The text `produce` returned in a child process; nothing when it returned
// nothing, the child died or did not finish within `limit` (it is then killed),
// or no child could be made. The child ends without running exit handlers, so
// that nothing of this process (buffered output, atexit work) happens twice.
std::optional<std::string> output_of_child(const std::function<std::optional<std::string>()>& produce,
                                           std::chrono::milliseconds limit);

}  // namespace pelmor::util
