#include "tracker/tracker.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "reminder/reminder.h"
#include "tracker/sample.h"
#include "tracker/sampler_stop.h"
#include "tracker/span_writer.h"
#include "util/os_error.h"

namespace pelmor::tracker {

void tick_loop(const LoopDeps& deps) {
  SpanWriter writer;
  for (long tick = 1;; ++tick) {
    if (!deps.sleep(kTickInterval)) {
      // A quit: nothing follows the held sample either.
      store_held(deps.state, writer, deps.log);
      return;
    }
    if (tick % kRemindEveryTicks == 0) {
      reminder::maybe_remind(deps.state, deps.notifier, deps.clock);
    }
    if (!deps.state.paused.load()) {
      sample_once(deps.state, deps.probe, deps.clock, writer, deps.log);
    } else {
      // Paused: nothing follows the held sample, so it is stored now.
      store_held(deps.state, writer, deps.log);
    }
  }
}

Sampler::Sampler(std::shared_ptr<SamplerStop> stop) : stop_(std::move(stop)) {}

bool Sampler::stop(std::chrono::milliseconds bound) {
  stop_->stop();
  return stop_->wait_finished(bound);
}

Sampler spawn(AppState& state, platform::ActivityProbe& probe, platform::Notifier& notifier) {
  // Shared: a thread that outlives the quit's wait still finds it.
  auto stop = std::make_shared<SamplerStop>();
  const auto sleep = [stop](std::chrono::seconds interval) { return stop->sleep(interval); };
  LoopDeps deps{state, probe, notifier, system_now, sleep, log_to_stderr};
  try {
    std::thread([deps = std::move(deps), stop] {
      // Named, so that its cost shows apart from the main thread's in /proc and profilers.
      pthread_setname_np(pthread_self(), "sampler");
      tick_loop(deps);
      stop->finished();
    }).detach();
  } catch (const std::system_error& e) {
    const std::string text = "failed to spawn thread: " + util::os_error(e.code().value()).message + "\n";
    std::fputs(text.c_str(), stderr);
    std::abort();
  }
  return Sampler(std::move(stop));
}

}  // namespace pelmor::tracker
