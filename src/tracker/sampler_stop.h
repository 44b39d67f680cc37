#pragma once
// How a quit reaches the sampler thread: its sleep between ticks ends at once
// and for good, and the quitting thread waits, with a bound, for the thread's
// last step (storing the sample it holds back) to be done.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pelmor::tracker {

class SamplerStop {
 public:
  // Waits `interval` on the steady clock, or less when stop() comes; false
  // once stop() was called, at once when it already had been.
  bool sleep(std::chrono::milliseconds interval);

  // Ends the sleep under way and every later one.
  void stop();

  // The sampler thread's last call: from here on it writes nothing.
  void finished();

  // Waits for finished() at most `bound`; true when it came in time.
  bool wait_finished(std::chrono::milliseconds bound);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool finished_ = false;
};

}  // namespace pelmor::tracker
