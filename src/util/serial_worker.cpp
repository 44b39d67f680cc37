/*
 * A single thread pops jobs from a mutex-guarded deque and runs them, woken by the condition
 * variable on each post and on stop.
 */
#include "util/serial_worker.h"

#include <utility>

namespace pelmor::util {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void SerialWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Once stopping, the thread returns only when the queue is empty, so jobs posted before
      // destruction still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so a job may post further jobs without deadlocking.
    job();
  }
}

}  // namespace pelmor::util
