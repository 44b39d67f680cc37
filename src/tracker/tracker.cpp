#include "tracker/tracker.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "reminder/reminder.h"
#include "tracker/sample.h"
#include "tracker/span_writer.h"
#include "util/os_error.h"

namespace pelmor::tracker {

void tick_loop(const LoopDeps& deps) {
  SpanWriter writer;
  for (long tick = 1;; ++tick) {
    if (!deps.sleep(kTickInterval)) return;
    if (tick % kRemindEveryTicks == 0) {
      reminder::maybe_remind(deps.state, deps.notifier, deps.clock);
    }
    if (!deps.state.paused.load()) {
      sample_once(deps.state, deps.probe, deps.clock, writer, deps.log);
    } else if (writer.holding()) {
      // Paused: nothing follows the held sample, so it is stored now.
      (void)writer.flush(*deps.state.conn.lock(), deps.log);
    }
  }
}

void spawn(AppState& state, platform::ActivityProbe& probe, platform::Notifier& notifier) {
  const auto sleep = [](std::chrono::seconds interval) {
    std::this_thread::sleep_for(interval);
    return true;
  };
  LoopDeps deps{state, probe, notifier, system_now, sleep, log_to_stderr};
  try {
    std::thread([deps = std::move(deps)] {
      // Named, so that its cost shows apart from the main thread's in /proc and profilers.
      pthread_setname_np(pthread_self(), "sampler");
      tick_loop(deps);
    }).detach();
  } catch (const std::system_error& e) {
    const std::string text = "failed to spawn thread: " + util::os_error(e.code().value()).message + "\n";
    std::fputs(text.c_str(), stderr);
    std::abort();
  }
}

}  // namespace pelmor::tracker
