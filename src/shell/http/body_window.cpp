/*
 * Counts held bytes against a fixed size under one mutex; hold() sleeps on the condition variable,
 * and release() and stop() wake it after changing state.
 */
#include "shell/http/body_window.h"

#include <algorithm>

namespace pelmor::shell {

bool BodyWindow::hold(std::uint64_t bytes, std::optional<Clock::time_point> until) {
  std::unique_lock lock(mutex_);
  auto room = [&] { return stopped_ || held_ == 0 || held_ + bytes <= size_; };
  if (until) {
    if (!changed_.wait_until(lock, *until, room)) return false;
  } else {
    changed_.wait(lock, room);
  }
  if (stopped_) return false;
  held_ += bytes;
  return true;
}

void BodyWindow::release(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    // Clamped: releasing 5 with 3 held leaves 0, not a wrapped huge count.
    held_ -= std::min(bytes, held_);
  }
  changed_.notify_all();
}

void BodyWindow::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace pelmor::shell
