#pragma once
// The HTTP client behind the page's fetch: libcurl on one worker thread per
// request, every URL (and every redirect target) checked against the allow-list
// before any connection. Events are handed to `Post`, which runs them on the
// thread that owns the page (the main loop in the shell).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/policy/http_scope.h"
#include "util/result.h"

namespace pelmor::shell {

using Header = std::pair<std::string, std::string>;

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::vector<Header> headers;
  std::string body;
  // The whole exchange (every redirect included) must end within this; zero: no
  // overall bound, only the client's connect and stall time-outs.
  std::chrono::milliseconds deadline{0};
};

// Every request waits at most `connect` for its connection and `stall` for the
// next byte in either direction (the response head included). Tests shorten them.
struct HttpTimeouts {
  std::chrono::milliseconds connect{30'000};
  std::chrono::milliseconds stall{30'000};
};

struct HttpHead {
  int status = 0;
  std::string status_text;
  std::string url;  // after redirects
  std::vector<Header> headers;
};

// head comes exactly once; after a successful head come chunks, then end exactly
// once. A failed head is the last event. The handlers (and whatever they hold) are
// let go on the posting thread once the last event has run.
struct HttpEvents {
  std::function<void(Result<HttpHead>)> head;
  std::function<void(std::string)> chunk;
  std::function<void(Result<void>)> end;
};

using Post = std::function<void(std::function<void()>)>;

// "request cancelled"
inline constexpr const char* kCancelledText = "request cancelled";
// Failure texts of the time-outs, followed by the time in seconds and " s".
inline constexpr const char* kStalledText = "request timed out: no data for ";
inline constexpr const char* kDeadlineText = "request timed out after ";

class HttpClient {
 public:
  HttpClient(const HttpScope& scope, Post post, HttpTimeouts timeouts = {});
  ~HttpClient();  // cancels what still runs and waits for the workers
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request under the caller's id. Refused before any traffic (and
  // without events) when the URL is outside the allow-list, a header is malformed
  // or the id is in use.
  Result<void> start(std::uint64_t id, HttpRequest request, HttpEvents events);

  // Stops the transfer of that id; its pending head or end then fails with
  // kCancelledText. Unknown or finished ids are ignored.
  void cancel(std::uint64_t id);

  // Cancels every request still running (the page that asked has gone).
  void cancel_all();

  struct Job;  // one request on its worker

 private:
  void run(std::shared_ptr<Job> job);
  void reap_finished();

  const HttpScope& scope_;
  Post post_;
  HttpTimeouts timeouts_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Job>> jobs_;
};

}  // namespace pelmor::shell
