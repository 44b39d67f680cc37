#pragma once
// The body bytes one request has handed to its caller and not had back. The
// request's worker waits here while the window is full, so curl reads (and
// decodes) no further than the caller keeps up with.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pelmor::shell {

class BodyWindow {
 public:
  using Clock = std::chrono::steady_clock;

  explicit BodyWindow(std::uint64_t size) : size_(size) {}

  // Waits until `bytes` more fit (always so when nothing is held), then holds
  // them. False, holding nothing, once stopped or when `until` has passed.
  bool hold(std::uint64_t bytes, std::optional<Clock::time_point> until);

  // The caller has taken `bytes` back; more than is held counts as all of it.
  void release(std::uint64_t bytes);

  // Wakes the waiting worker for good: every later hold() fails.
  void stop();

 private:
  const std::uint64_t size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  bool stopped_ = false;
};

}  // namespace pelmor::shell
