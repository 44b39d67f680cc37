#pragma once
// The injected clock of the sampler thread (the sampler and the reminder).
#include <cstdint>
#include <functional>

namespace pelmor {

// Current Unix time in whole seconds.
using Clock = std::function<std::int64_t()>;

// The system clock.
std::int64_t system_now();

}  // namespace pelmor
