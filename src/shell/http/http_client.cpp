#include "shell/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "shell/http/body_window.h"
#include "shell/http/request_headers.h"

namespace pelmor::shell {
namespace {

constexpr int kMaxRedirects = 20;

// RFC 9110 token characters: what a method may consist of.
bool is_tchar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool valid_method(const std::string& method) {
  return !method.empty() && std::all_of(method.begin(), method.end(), is_tchar);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "30 s", or "300 ms" for what is not whole seconds.
std::string duration_text(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

// "20 MiB", "64 KiB", or "1000 bytes".
std::string size_text(std::uint64_t bytes) {
  if (bytes > 0 && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes > 0 && bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// The tighter of two bounds, zero meaning none.
std::uint64_t tighter(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

struct HttpClient::Job {
  std::uint64_t id;
  HttpRequest request;
  HttpEvents events;
  Url url;
  std::uint64_t max_bytes = 0;  // zero: none
  std::shared_ptr<BodyWindow> window;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  std::thread thread;

  // Also wakes a transfer waiting for its caller, so that it ends now.
  void stop() {
    cancelled = true;
    window->stop();
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// What one hop (one request/response) has seen so far; lives on the worker.
struct Hop {
  HttpClient::Job* job = nullptr;
  const Post* post = nullptr;
  HttpHead head;
  bool redirect = false;
  bool head_sent = false;
  bool decoded = false;  // curl removed a content-encoding
  std::uint64_t received = 0;  // decoded body bytes
  // The time-outs: when bytes last moved, and how many had moved then.
  std::chrono::milliseconds stall{0};
  std::optional<Clock::time_point> deadline;
  Clock::time_point moved_at = Clock::now();
  curl_off_t moved = 0;
  std::string failure;  // the text once a time-out or a bound stopped the hop
};

}  // namespace

HttpClient::HttpClient(const HttpScope& scope, Post post, HttpTimeouts timeouts, HttpLimits limits)
    : scope_(scope), post_(std::move(post)), timeouts_(timeouts), limits_(limits) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient() {
  std::map<std::uint64_t, std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (auto& [id, job] : jobs) job->stop();
  for (auto& [id, job] : jobs) {
    if (job->thread.joinable()) job->thread.join();
  }
}

void HttpClient::reap_finished() {
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second->finished) {
        done.push_back(it->second);
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& job : done) job->thread.join();
}

Result<void> HttpClient::start(std::uint64_t id, HttpRequest request, HttpEvents events) {
  auto url = scope_.check(request.url);
  if (!url) return url.error();
  // Sent as written on the request line: anything but a token could end the
  // line and start another request or header.
  if (!valid_method(request.method)) return make_error("invalid request method");
  if (auto headers = check_request_headers(request.headers); !headers) return headers.error();
  reap_finished();
  auto job = std::make_shared<Job>();
  job->id = id;
  job->max_bytes = tighter(request.max_bytes, limits_.body);
  job->window = std::make_shared<BodyWindow>(limits_.window);
  job->request = std::move(request);
  job->events = std::move(events);
  job->url = std::move(*url);
  std::lock_guard lock(mutex_);
  if (jobs_.contains(id)) return make_error("request id in use");
  jobs_[id] = job;
  job->thread = std::thread([this, job] { run(job); });
  return {};
}

void HttpClient::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (auto it = jobs_.find(id); it != jobs_.end()) it->second->stop();
}

void HttpClient::taken(std::uint64_t id, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (auto it = jobs_.find(id); it != jobs_.end()) it->second->window->release(bytes);
}

void HttpClient::cancel_all() {
  std::lock_guard lock(mutex_);
  for (auto& [id, job] : jobs_) job->stop();
}

namespace {

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  std::string_view line(data, size * count);
  if (hop.job->cancelled) return 0;
  if (line.starts_with("HTTP/")) {
    // A new response (after 1xx or on a new hop): start over.
    hop.head.headers.clear();
    hop.redirect = false;
    auto sp = line.find(' ');
    auto rest = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
    hop.head.status = std::atoi(std::string(rest.substr(0, 3)).c_str());
    hop.head.status_text = rest.size() > 4 ? trim(rest.substr(4)) : std::string();
    return line.size();
  }
  if (trim(line).empty()) {
    if (hop.head.status >= 100 && hop.head.status < 200) return line.size();
    bool has_location = std::any_of(hop.head.headers.begin(), hop.head.headers.end(),
                                    [](const Header& h) { return h.first == "location"; });
    hop.redirect = hop.head.status >= 300 && hop.head.status < 400 && hop.head.status != 304 && has_location;
    if (!hop.redirect && !hop.head_sent) {
      hop.head_sent = true;
      auto head = hop.head;
      if (hop.decoded) {
        std::erase_if(head.headers, [](const Header& h) {
          return h.first == "content-encoding" || h.first == "content-length";
        });
      }
      auto events = hop.job->events;
      (*hop.post)([events, head = std::move(head)]() mutable { events.head(std::move(head)); });
    }
    return line.size();
  }
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    auto name = lower(trim(line.substr(0, colon)));
    if (name == "content-encoding") hop.decoded = true;
    hop.head.headers.emplace_back(std::move(name), trim(line.substr(colon + 1)));
  }
  return line.size();
}

// Decoded bytes. Returning anything but the size ends the transfer; waiting
// here stops curl reading, which backs the sender up through TCP.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  HttpClient::Job& job = *hop.job;
  const size_t bytes = size * count;
  if (job.cancelled) return 0;
  hop.received += bytes;
  if (job.max_bytes && hop.received > job.max_bytes) {
    hop.failure = kTooLargeText + size_text(job.max_bytes);
    return 0;
  }
  if (hop.redirect || !hop.head_sent) return bytes;
  if (!job.window->hold(bytes, hop.deadline)) {
    if (!job.cancelled) hop.failure = kDeadlineText + duration_text(job.request.deadline);
    return 0;
  }
  hop.moved_at = Clock::now();  // waiting for the caller is no stall of the server
  auto events = job.events;
  auto window = job.request.caller_takes ? nullptr : job.window;
  (*hop.post)([events, window, chunk = std::string(data, bytes)]() mutable {
    const auto size = chunk.size();
    events.chunk(std::move(chunk));
    if (window) window->release(size);
  });
  return bytes;
}

// Called about once a second while nothing moves, more often while bytes flow.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& hop = *static_cast<Hop*>(user);
  if (hop.job->cancelled) return 1;
  const auto now = Clock::now();
  if (down + up != hop.moved) {
    hop.moved = down + up;
    hop.moved_at = now;
  } else if (now - hop.moved_at >= hop.stall) {
    hop.failure = kStalledText + duration_text(hop.stall);
    return 1;
  }
  if (hop.deadline && now >= *hop.deadline) {
    hop.failure = kDeadlineText + duration_text(hop.job->request.deadline);
    return 1;
  }
  return 0;
}

// Method and body for one hop; 301/302 turn POST into GET, 303 turns anything
// but HEAD into GET, as browsers do.
void follow_method(HttpRequest& request, int status) {
  bool to_get = (status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST");
  if (to_get) {
    request.method = "GET";
    request.body.clear();
  }
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// Credentials meant for one origin do not follow a redirect to another, as in
// browsers.
void drop_credentials(HttpRequest& request) {
  std::erase_if(request.headers, [](const Header& h) {
    const std::string name = lower(h.first);
    return name == "authorization" || name == "x-api-key";
  });
}

// One request and its response on a fresh handle; redirects are not followed
// (the caller checks the target first).
struct HopOutcome {
  std::string error;     // curl's message, empty on success
  std::string location;  // the absolute redirect target when hop.redirect
};

HopOutcome perform_hop(const HttpRequest& request, const std::string& target, const HttpTimeouts& timeouts,
                       Hop& hop) {
  CURL* curl = curl_easy_init();
  if (!curl) return {"cannot start a transfer", ""};
  char errors[CURL_ERROR_SIZE] = {0};
  hop.head.url = target;
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  for (const auto& [name, value] : request.headers) {
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  hop.stall = timeouts.stall;
  if (hop.deadline) {
    // A backstop for the check in on_progress, which names the time-out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*hop.deadline - Clock::now()).count();
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left, 1) + 1000));
  }
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &hop);
  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || !request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
  }

  HopOutcome outcome;
  CURLcode code = curl_easy_perform(curl);
  char* location = nullptr;
  if (code != CURLE_OK) {
    outcome.error = errors[0] ? errors : curl_easy_strerror(code);
  } else if (hop.redirect && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
    outcome.location = location;
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return outcome;
}

}  // namespace

void HttpClient::run(std::shared_ptr<Job> job) {
  // The handlers move into the last event, so that what they hold (a page's
  // unanswered reply, a download's state) goes once that event has run, on the
  // posting thread, and not whenever this finished job is reaped.
  auto finish = [&](Result<void> outcome, bool head_sent) {
    HttpEvents events = std::move(job->events);
    job->events = {};
    if (!head_sent) {
      auto error = outcome ? make_error("request failed: no response") : outcome.error();
      post_([events = std::move(events), error]() mutable {
        events.head(error);
        events = {};
      });
    } else {
      post_([events = std::move(events), outcome]() mutable {
        events.end(outcome);
        events = {};
      });
    }
    job->finished = true;
  };

  HttpRequest request = job->request;
  std::optional<Clock::time_point> deadline;
  if (request.deadline.count() > 0) deadline = Clock::now() + request.deadline;
  for (int hop_number = 0;; ++hop_number) {
    Hop hop;
    hop.job = job.get();
    hop.post = &post_;
    hop.deadline = deadline;
    auto outcome = perform_hop(request, job->url.serialize(), timeouts_, hop);

    if (job->cancelled) return finish(make_error(kCancelledText), hop.head_sent);
    if (!hop.failure.empty()) return finish(make_error(hop.failure), hop.head_sent);
    if (!outcome.error.empty()) return finish(make_error("request failed: " + outcome.error), hop.head_sent);
    if (!hop.redirect) return finish(Result<void>{}, hop.head_sent);
    if (hop_number >= kMaxRedirects) return finish(make_error("request failed: too many redirects"), false);
    auto checked = scope_.check(outcome.location);
    if (!checked) return finish(checked.error(), false);
    if (!same_origin(job->url, *checked)) drop_credentials(request);
    job->url = std::move(*checked);
    follow_method(request, hop.head.status);
  }
}

}  // namespace pelmor::shell
