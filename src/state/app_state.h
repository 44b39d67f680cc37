#pragma once
// AppState: the process-wide state shared by the commands, the tray, the sampler
// and the reminder. Exactly one exists, created at setup, never replaced.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "db/sqlite.h"
#include "state/paused_flag.h"

namespace pelmor {

// A value reachable only while its mutex is held.
template <class T>
class Guarded {
 public:
  explicit Guarded(T value) : value_(std::move(value)) {}

  class Lock {
   public:
    explicit Lock(Guarded& g) : lock_(g.mutex_), value_(g.value_) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Lock lock() { return Lock(*this); }

 private:
  std::mutex mutex_;
  T value_;
};

struct OAuthListener;  // the pending sign-in listener, defined by the sign-in code

struct AppState {
  explicit AppState(db::Connection connection) : conn(std::move(connection)) {}

  Guarded<db::Connection> conn;
  PausedFlag paused;
  std::atomic<bool> titles_ok{false};
  std::atomic<std::int64_t> last_sample_ts{0};
  Guarded<std::shared_ptr<OAuthListener>> oauth_listener{nullptr};
  // The current flow's cancel flag; oauth_begin makes a new one (main thread only).
  std::shared_ptr<std::atomic<bool>> oauth_cancelled = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace pelmor
