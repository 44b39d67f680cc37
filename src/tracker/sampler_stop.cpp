/*
 * Both flags share one mutex and condition variable. stop() wakes sleep(), finished() wakes
 * wait_finished(), and notify_all reaches whichever is waiting.
 */
#include "tracker/sampler_stop.h"

namespace pelmor::tracker {

bool SamplerStop::sleep(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  // The predicate ends the wait at once when stop() came before it, and it ignores spurious
  // wakeups.
  return !changed_.wait_for(lock, interval, [this] { return stopping_; });
}

void SamplerStop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

void SamplerStop::finished() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

bool SamplerStop::wait_finished(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [this] { return finished_; });
}

}  // namespace pelmor::tracker
