/*
 * Keeps a three-state machine (Shown, Hidden, Released) with one due time. The caller reports each
 * hide and show, asks next_check when to call check, and does the release itself when check
 * returns true.
 */
#include "shell/policy/view_release.h"

namespace pelmor::shell {

ViewRelease::ViewRelease(Clock::duration after, Clock::duration retry) : after_(after), retry_(retry) {}

void ViewRelease::hidden(Clock::time_point now) {
  if (state_ != State::Shown) return;
  state_ = State::Hidden;
  check_at_ = now + after_;
}

bool ViewRelease::shown() {
  const bool rebuild = state_ == State::Released;
  state_ = State::Shown;
  return rebuild;
}

std::optional<ViewRelease::Clock::time_point> ViewRelease::next_check() const {
  if (state_ != State::Hidden) return std::nullopt;
  return check_at_;
}

bool ViewRelease::check(Clock::time_point now, bool busy) {
  if (state_ != State::Hidden || now < check_at_) return false;
  if (busy) {
    check_at_ = now + retry_;
    return false;
  }
  state_ = State::Released;
  return true;
}

}  // namespace pelmor::shell
