#pragma once
// The HTTP client behind the page's fetch: libcurl on one worker thread per
// request, every URL (and every redirect target) checked against the allow-list
// before any connection. Events are handed to `Post`, which runs them on the
// thread that owns the page (the main loop in the shell). A request holds at
// most a window of body bytes that its caller has not taken: past it the worker
// stops reading until the caller catches up, so a fast or compressed answer
// cannot fill memory.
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
  // The decoded body (a redirect's included) may be at most this many bytes;
  // past it the transfer stops with kTooLargeText. Zero: only the client's bound.
  std::uint64_t max_bytes = 0;
  // True: a chunk counts as held until taken() returns its bytes (the page
  // says what it has read). False: until its chunk event has run.
  bool caller_takes = false;
};

// What one request may hold at a time.
struct HttpLimits {
  // Decoded body bytes of every request; zero: no bound beyond the request's.
  std::uint64_t body = 0;
  // Chunk bytes handed to the caller and not yet taken; a larger chunk still
  // passes when nothing is held.
  std::uint64_t window = 1 << 20;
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
// Failure text of a body past its bound, followed by the bound ("20 MiB").
inline constexpr const char* kTooLargeText = "response is larger than ";

class HttpClient {
 public:
  HttpClient(const HttpScope& scope, Post post, HttpTimeouts timeouts = {}, HttpLimits limits = {});
  ~HttpClient();  // cancels what still runs and waits for the workers
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request under the caller's id. Refused before any traffic (and
  // without events) when the URL is outside the allow-list, a header is malformed
  // or not the caller's to set (request_headers.h), or the id is in use.
  Result<void> start(std::uint64_t id, HttpRequest request, HttpEvents events);

  // Stops the transfer of that id; its pending head or end then fails with
  // kCancelledText. Unknown or finished ids are ignored.
  void cancel(std::uint64_t id);

  // The caller of a `caller_takes` request has taken `bytes` more of its body;
  // a waiting transfer reads on. Unknown or finished ids are ignored.
  void taken(std::uint64_t id, std::uint64_t bytes);

  // Cancels every request still running (the page that asked has gone).
  void cancel_all();

  struct Job;  // one request on its worker

 private:
  void run(std::shared_ptr<Job> job);
  void reap_finished();

  const HttpScope& scope_;
  Post post_;
  HttpTimeouts timeouts_;
  HttpLimits limits_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Job>> jobs_;
};

}  // namespace pelmor::shell
