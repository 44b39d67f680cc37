#pragma once
// The "tracking paused" flag: read by the sampler, set by the interface and the
// tray. One watcher (the tray) hears every change, whoever made it.
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace pelmor {

class PausedFlag {
 public:
  bool load() const { return value_.load(); }
  operator bool() const { return load(); }

  // The watcher runs on the storing thread, only when the value changed.
  void store(bool paused) {
    std::lock_guard lock(mutex_);
    if (value_.exchange(paused) != paused && watcher_) watcher_(paused);
  }
  PausedFlag& operator=(bool paused) {
    store(paused);
    return *this;
  }

  // Replaces the watcher; an empty one stops watching.
  void watch(std::function<void(bool)> watcher) {
    std::lock_guard lock(mutex_);
    watcher_ = std::move(watcher);
  }

 private:
  std::atomic<bool> value_{false};
  std::mutex mutex_;
  std::function<void(bool)> watcher_;
};

}  // namespace pelmor
