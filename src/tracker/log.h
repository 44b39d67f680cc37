#pragma once
// Where the sampler's failure lines go: standard error in the application,
// a recorder in tests.
#include <functional>
#include <string_view>

namespace pelmor::tracker {

using LogSink = std::function<void(std::string_view line)>;

// Writes the line and a line end to standard error.
void log_to_stderr(std::string_view line);

}  // namespace pelmor::tracker
