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
#include "util/cancel_all.h"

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
  // oauth_cancel ends every sign-in wait in progress; a wait started later is not touched.
  util::CancelAll oauth_cancels;
};

}  // namespace pelmor
