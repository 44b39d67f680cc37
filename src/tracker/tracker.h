#pragma once
// The sampler thread: a sample every 5 s unless paused, and the reminder check
// every 12th tick whether paused or not.
#include <chrono>
#include <functional>

#include "platform/activity_probe.h"
#include "platform/notifier.h"
#include "reminder/clock.h"
#include "state/app_state.h"
#include "tracker/log.h"

namespace pelmor::tracker {

inline constexpr std::chrono::seconds kTickInterval{5};
inline constexpr long kRemindEveryTicks = 12;

struct LoopDeps {
  AppState& state;
  platform::ActivityProbe& probe;
  platform::Notifier& notifier;
  Clock clock = system_now;
  // Waits one tick; false ends the loop (the application's sleep never does).
  std::function<bool(std::chrono::seconds)> sleep;
  LogSink log = log_to_stderr;
};

// The thread body: sleep, remind on every 12th tick, sample unless paused.
// Ticks count rounds, not wall time. Returns only when `sleep` says stop.
void tick_loop(const LoopDeps& deps);

// Starts tick_loop with the system clock and a real sleep on a detached thread
// that runs until the process ends. The references must live as long.
// Failure to start the thread ends the program with "failed to spawn thread: "
// and the system's error, e.g. "Resource temporarily unavailable (os error 11)".
void spawn(AppState& state, platform::ActivityProbe& probe, platform::Notifier& notifier);

}  // namespace pelmor::tracker
