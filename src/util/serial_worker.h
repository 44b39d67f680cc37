#pragma once
// One thread that runs jobs one at a time in the order they were posted. For
// calls that may block for a long time (a keyring prompt waiting for the user)
// and must not hold up the caller, yet must keep their order among themselves.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pelmor::util {

class SerialWorker {
 public:
  // Starts the thread; throws std::system_error when it cannot (start-up only).
  SerialWorker();
  // Runs every job already posted, then ends the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Callable from any thread; returns at once.
  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace pelmor::util
