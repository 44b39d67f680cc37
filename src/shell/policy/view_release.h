#pragma once
// When the hidden window's web view (and its web process) may be let go, and when
// it must be made again. Pure: the caller supplies the time and whether the page
// holds work; the shell does the releasing.
//
//   shown ──hide──▶ hidden ──(after, idle)──▶ released ──show──▶ shown (rebuild)
//                     │  ▲
//                     └──┘ busy at the check: look again after `retry`
#include <chrono>
#include <optional>

namespace pelmor::shell {

class ViewRelease {
 public:
  using Clock = std::chrono::steady_clock;

  // after: how long the window stays hidden before the view goes; retry: how long
  // a busy page gets before the next look.
  ViewRelease(Clock::duration after, Clock::duration retry);

  // The window was hidden at `now`. Hiding again keeps the first time.
  void hidden(Clock::time_point now);

  // The window is shown. True when the view was released and must be made again.
  bool shown();

  // When the caller should call check() next; nothing while shown or released.
  std::optional<Clock::time_point> next_check() const;

  // True when the view is to be released now: hidden long enough and `busy` is
  // false. A busy page moves the next check `retry` on. False while shown, while
  // released and before the time.
  bool check(Clock::time_point now, bool busy);

  bool released() const { return state_ == State::Released; }

 private:
  enum class State { Shown, Hidden, Released };
  Clock::duration after_, retry_;
  State state_ = State::Shown;
  Clock::time_point check_at_{};
};

}  // namespace pelmor::shell
