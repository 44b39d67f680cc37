#pragma once
// The sampler thread: a sample every 5 s unless paused, and the reminder check
// every 12th tick whether paused or not.
#include <chrono>
#include <functional>
#include <memory>

#include "platform/activity_probe.h"
#include "platform/notifier.h"
#include "reminder/clock.h"
#include "state/app_state.h"
#include "tracker/log.h"

namespace pelmor::tracker {

class SamplerStop;

inline constexpr std::chrono::seconds kTickInterval{5};
inline constexpr long kRemindEveryTicks = 12;
// How long a quit waits for the sampler's last write: well within the 10 s
// `pelmor --quit` waits for the instance to go, and shorter than the store's
// busy time-out, so a file locked by another process cannot hold the quit.
inline constexpr std::chrono::milliseconds kStopBound{2000};

struct LoopDeps {
  AppState& state;
  platform::ActivityProbe& probe;
  platform::Notifier& notifier;
  Clock clock = system_now;
  // Waits one tick; false ends the loop (a quit).
  std::function<bool(std::chrono::seconds)> sleep;
  LogSink log = log_to_stderr;
};

// The thread body: sleep, remind on every 12th tick, sample unless paused.
// Ticks count rounds, not wall time. When `sleep` says stop, the sample held
// back is stored and the loop returns without sampling again.
void tick_loop(const LoopDeps& deps);

// The sampler thread that spawn started.
class Sampler {
 public:
  explicit Sampler(std::shared_ptr<SamplerStop> stop);

  // For a clean quit: wakes the thread, which stores the sample it holds back
  // and ends, and waits for that at most `bound`, so that a hung probe or a
  // write stuck on a busy file never holds the quit up. True when the thread
  // ended in time. Nothing is sampled after it; a second call only waits.
  bool stop(std::chrono::milliseconds bound = kStopBound);

 private:
  std::shared_ptr<SamplerStop> stop_;
};

// Starts tick_loop with the system clock on a detached thread that runs until
// Sampler::stop or the end of the process. The references must live as long.
// Failure to start the thread ends the program with "failed to spawn thread: "
// and the system's error, e.g. "Resource temporarily unavailable (os error 11)".
Sampler spawn(AppState& state, platform::ActivityProbe& probe, platform::Notifier& notifier);

}  // namespace pelmor::tracker
