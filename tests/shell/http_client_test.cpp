// The HTTP client against servers on 127.0.0.1: 8791 is on the allow-list, 8792
// is not and must never see a connection.
#include "shell/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>

#include "config/app_config.h"
#include "local_server.h"
#include "test_loop.h"

namespace pelmor::shell {
namespace {

using namespace std::chrono_literals;
using pelmor::testing::LocalServer;
using pelmor::testing::Loop;
using pelmor::testing::ReceivedRequest;
using Send = std::function<bool(const std::string&)>;

// What one request delivered, in order.
struct Seen {
  std::optional<Result<HttpHead>> head;
  std::vector<std::string> chunks;
  std::optional<Result<void>> end;
  bool settled() const { return (head && !head->ok()) || end.has_value(); }
};

HttpEvents record(Seen& seen) {
  return {[&seen](Result<HttpHead> h) { seen.head = std::move(h); },
          [&seen](std::string c) { seen.chunks.push_back(std::move(c)); },
          [&seen](Result<void> e) { seen.end = std::move(e); }};
}

constexpr const char* kStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string chunk(const std::string& data) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

HttpRequest get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest post(std::string url, std::string body, std::vector<Header> headers = {}) {
  HttpRequest r = get(std::move(url));
  r.method = "POST";
  r.body = std::move(body);
  r.headers = std::move(headers);
  return r;
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpScope scope{config::http_allow_list()};
  Loop loop;
};

TEST_F(HttpClientTest, streams_server_sent_events_as_they_are_sent_and_passes_the_request_through) {
  std::promise<void> first_seen;
  auto first_seen_future = first_seen.get_future();
  LocalServer server(8791, [&](const ReceivedRequest&, const Send& send) {
    send(kStreamHead);
    send(chunk("data: one\n\n"));
    // The next event is sent only once the client has delivered the first.
    first_seen_future.wait_for(5s);
    send(chunk("data: two\n\n"));
    send("0\r\n\r\n");
  });
  HttpClient client(scope, loop.post());
  Seen seen;
  auto events = record(seen);
  auto on_chunk = events.chunk;
  bool signalled = false;
  events.chunk = [&](std::string c) {
    on_chunk(std::move(c));
    if (!signalled) first_seen.set_value(), signalled = true;
  };
  auto request = post("http://127.0.0.1:8791/v1/messages", R"({"stream":true})",
                      {{"x-api-key", "k"}, {"Content-Type", "application/json"}});
  ASSERT_TRUE(client.start(1, request, events).ok());
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }));

  ASSERT_TRUE(seen.head && seen.head->ok());
  EXPECT_EQ((*seen.head)->status, 200);
  EXPECT_EQ((*seen.head)->status_text, "OK");
  EXPECT_NE(std::find((*seen.head)->headers.begin(), (*seen.head)->headers.end(),
                      Header{"content-type", "text/event-stream"}),
            (*seen.head)->headers.end());
  ASSERT_GE(seen.chunks.size(), 2u);
  EXPECT_EQ(seen.chunks.front(), "data: one\n\n");
  std::string all;
  for (const auto& c : seen.chunks) all += c;
  EXPECT_EQ(all, "data: one\n\ndata: two\n\n");
  ASSERT_TRUE(seen.end && seen.end->ok());

  auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].head.starts_with("POST /v1/messages HTTP/1.1\r\n"));
  EXPECT_NE(received[0].head.find("x-api-key: k\r\n"), std::string::npos);
  EXPECT_EQ(received[0].body, R"({"stream":true})");
}

TEST_F(HttpClientTest, cancelling_a_body_stops_the_transfer) {
  std::atomic<bool> server_saw_close{false};
  LocalServer server(8791, [&](const ReceivedRequest&, const Send& send) {
    send(kStreamHead);
    for (int i = 0; i < 200; ++i) {
      if (!send(chunk("data: tick\n\n"))) {
        server_saw_close = true;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
  });
  HttpClient client(scope, loop.post());
  Seen seen;
  ASSERT_TRUE(client.start(2, get("http://127.0.0.1:8791/stream"), record(seen)).ok());
  ASSERT_TRUE(loop.run_until([&] { return !seen.chunks.empty(); }));
  client.cancel(2);
  ASSERT_TRUE(loop.run_until([&] { return seen.end.has_value(); }, 3s));
  ASSERT_FALSE(seen.end->ok());
  EXPECT_EQ(seen.end->error().message, kCancelledText);
  for (int i = 0; i < 40 && !server_saw_close; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(server_saw_close);
}

// Stalls and endless answers end in a time-out; bytes that keep coming do not.
// Once the last event has run, the client holds nothing of the caller's.
TEST_F(HttpClientTest, time_outs_end_stalled_and_endless_exchanges_and_let_the_handlers_go) {
  struct Case {
    const char* name;
    enum { Silent, HeadThenSilent, Trickle } serve;
    std::chrono::milliseconds deadline;
    const char* head_error;  // nullptr: the head arrives
    const char* end_error;   // nullptr: the body ends well
  };
  const Case cases[] = {
      {"silent after accepting", Case::Silent, 0ms, "request timed out: no data for 300 ms", nullptr},
      {"silent after the head", Case::HeadThenSilent, 0ms, nullptr, "request timed out: no data for 300 ms"},
      {"trickling past the deadline", Case::Trickle, 1200ms, nullptr, "request timed out after 1200 ms"},
      {"trickling with no deadline", Case::Trickle, 0ms, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::atomic<bool> done{false};
    LocalServer server(8791, [&](const ReceivedRequest&, const Send& send) {
      auto idle = [&] {
        for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(10ms);
      };
      if (c.serve == Case::Silent) return idle();
      if (!send(kStreamHead)) return;
      if (c.serve == Case::HeadThenSilent) return idle();
      // 2.5 s in all, a byte every 100 ms: never 300 ms without one.
      for (int i = 0; i < 25 && !done; ++i) {
        if (!send(chunk("."))) return;
        std::this_thread::sleep_for(100ms);
      }
      send("0\r\n\r\n");
    });
    HttpClient client(scope, loop.post(), HttpTimeouts{30s, 300ms});
    Seen seen;
    auto held = std::make_shared<int>(0);
    HttpEvents events = record(seen);
    events.head = [held, head = events.head](Result<HttpHead> h) { head(std::move(h)); };
    auto request = get("http://127.0.0.1:8791/slow");
    request.deadline = c.deadline;
    ASSERT_TRUE(client.start(1, request, events).ok()) << c.name;
    events = {};
    ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }, 10s)) << c.name;
    done = true;
    ASSERT_TRUE(seen.head) << c.name;
    if (c.head_error) {
      ASSERT_FALSE(seen.head->ok()) << c.name;
      EXPECT_EQ(seen.head->error().message, c.head_error) << c.name;
    } else {
      ASSERT_TRUE(seen.head->ok()) << c.name;
      ASSERT_TRUE(seen.end) << c.name;
      EXPECT_EQ(seen.end->ok() ? "" : seen.end->error().message, c.end_error ? c.end_error : "") << c.name;
    }
    EXPECT_EQ(held.use_count(), 1) << c.name;
  }
}

TEST_F(HttpClientTest, cancel_all_settles_every_running_request) {
  LocalServer server(8791, [&](const ReceivedRequest&, const Send& send) {
    std::this_thread::sleep_for(1500ms);
    send("HTTP/1.1 204 No Content\r\n\r\n");
  });
  HttpClient client(scope, loop.post());
  Seen first, second;
  ASSERT_TRUE(client.start(11, get("http://127.0.0.1:8791/a"), record(first)).ok());
  ASSERT_TRUE(client.start(12, get("http://127.0.0.1:8791/b"), record(second)).ok());
  client.cancel_all();
  ASSERT_TRUE(loop.run_until([&] { return first.settled() && second.settled(); }, 3s));
  EXPECT_EQ(first.head->error().message, kCancelledText);
  EXPECT_EQ(second.head->error().message, kCancelledText);
}

TEST_F(HttpClientTest, cancelling_before_the_head_settles_the_request) {
  LocalServer server(8791, [&](const ReceivedRequest&, const Send& send) {
    std::this_thread::sleep_for(1500ms);
    send("HTTP/1.1 204 No Content\r\n\r\n");
  });
  HttpClient client(scope, loop.post());
  Seen seen;
  ASSERT_TRUE(client.start(3, get("http://127.0.0.1:8791/slow"), record(seen)).ok());
  std::this_thread::sleep_for(100ms);
  client.cancel(3);
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }, 3s));
  ASSERT_FALSE(seen.head->ok());
  EXPECT_EQ(seen.head->error().message, kCancelledText);
  EXPECT_FALSE(seen.end);
}

TEST_F(HttpClientTest, a_refused_url_makes_no_connection_at_all) {
  LocalServer outside(8792, nullptr);
  HttpClient client(scope, loop.post());
  Seen seen;
  auto started = client.start(4, get("http://127.0.0.1:8792/feed.ics"), record(seen));
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "url not allowed on the configured scope: http://127.0.0.1:8792/feed.ics");
  EXPECT_FALSE(loop.run_until([&] { return seen.head.has_value(); }, 300ms));
  EXPECT_EQ(outside.connections(), 0);
}

TEST_F(HttpClientTest, redirects_are_checked_before_they_are_followed) {
  LocalServer outside(8792, nullptr);
  LocalServer server(8791, [](const ReceivedRequest& request, const Send& send) {
    if (request.head.starts_with("POST /away")) {
      send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:8792/steal\r\nContent-Length: 0\r\n\r\n");
    } else if (request.head.starts_with("POST /moved")) {
      send("HTTP/1.1 303 See Other\r\nLocation: /final?x=1\r\nContent-Length: 0\r\n\r\n");
    } else {
      send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
    }
  });
  HttpClient client(scope, loop.post());

  Seen refused;
  ASSERT_TRUE(client.start(5, post("http://127.0.0.1:8791/away", "x"), record(refused)).ok());
  ASSERT_TRUE(loop.run_until([&] { return refused.settled(); }));
  ASSERT_FALSE(refused.head->ok());
  EXPECT_EQ(refused.head->error().message, "url not allowed on the configured scope: http://127.0.0.1:8792/steal");
  EXPECT_EQ(outside.connections(), 0);

  Seen followed;
  ASSERT_TRUE(client.start(6, post("http://127.0.0.1:8791/moved", "x"), record(followed)).ok());
  ASSERT_TRUE(loop.run_until([&] { return followed.settled(); }));
  ASSERT_TRUE(followed.head->ok());
  EXPECT_EQ((*followed.head)->status, 200);
  EXPECT_EQ((*followed.head)->url, "http://127.0.0.1:8791/final?x=1");
  auto received = server.requests();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_TRUE(received[2].head.starts_with("GET /final?x=1 HTTP/1.1")) << received[2].head;
}

TEST_F(HttpClientTest, error_statuses_are_responses_and_network_failures_are_errors) {
  HttpClient client(scope, loop.post());
  {
    LocalServer server(8791, [](const ReceivedRequest&, const Send& send) {
      send("HTTP/1.1 401 Unauthorized\r\nContent-Length: 12\r\n\r\n{\"error\":{}}");
    });
    Seen seen;
    ASSERT_TRUE(client.start(7, get("http://127.0.0.1:8791/"), record(seen)).ok());
    ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }));
    ASSERT_TRUE(seen.head->ok());
    EXPECT_EQ((*seen.head)->status, 401);
    ASSERT_EQ(seen.chunks.size(), 1u);
    EXPECT_EQ(seen.chunks[0], "{\"error\":{}}");
  }
  Seen down;  // nothing listens on 8791 any more
  ASSERT_TRUE(client.start(8, get("http://127.0.0.1:8791/"), record(down)).ok());
  ASSERT_TRUE(loop.run_until([&] { return down.settled(); }));
  ASSERT_FALSE(down.head->ok());
  EXPECT_TRUE(down.head->error().message.starts_with("request failed: ")) << down.head->error().message;
}

TEST_F(HttpClientTest, refuses_header_injection_and_reused_ids) {
  LocalServer server(8791, [](const ReceivedRequest&, const Send& send) {
    std::this_thread::sleep_for(300ms);
    send("HTTP/1.1 204 No Content\r\n\r\n");
  });
  HttpClient client(scope, loop.post());
  Seen a, b;
  auto bad = get("http://127.0.0.1:8791/");
  bad.headers = {{"x", "1\r\nHost: evil"}};
  auto injected = client.start(9, bad, record(a));
  ASSERT_FALSE(injected.ok());
  EXPECT_EQ(injected.error().message, "invalid request header");
  ASSERT_TRUE(client.start(10, get("http://127.0.0.1:8791/"), record(a)).ok());
  auto again = client.start(10, get("http://127.0.0.1:8791/"), record(b));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "request id in use");
  ASSERT_TRUE(loop.run_until([&] { return a.settled(); }));
  EXPECT_EQ((*a.head)->status, 204);
}

// The headers that frame the exchange or name its origin are the client's, as
// in a browser's fetch; those the system's own callers send pass as written.
struct HeaderCase {
  const char* name;
  const char* value;
  bool allowed;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class RequestHeader : public HttpClientTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RequestHeader, is_refused_naming_it_before_any_connection_unless_the_caller_may_set_it) {
  const HeaderCase& c = GetParam();
  LocalServer server(8791, [](const ReceivedRequest&, const Send& send) { send("HTTP/1.1 204 No Content\r\n\r\n"); });
  HttpClient client(scope, loop.post());
  Seen seen;
  HttpRequest request = post("http://127.0.0.1:8791/v1/messages", "{}", {{"Content-Type", "application/json"}});
  request.headers.emplace_back(c.name, c.value);
  auto started = client.start(23, request, record(seen));
  if (!c.allowed) {
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, std::string("request header not allowed: ") + c.name);
    EXPECT_EQ(server.connections(), 0);
    return;
  }
  ASSERT_TRUE(started.ok()) << started.error().message;
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].head.find(std::string("\r\n") + c.name + ": " + c.value), std::string::npos)
      << server.requests()[0].head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeader,
    ::testing::Values(
        HeaderCase{"Host", "127.0.0.1:8792", false}, HeaderCase{"host", "evil.example", false},
        HeaderCase{"Content-Length", "0", false}, HeaderCase{"Transfer-Encoding", "chunked", false},
        HeaderCase{"Connection", "close", false}, HeaderCase{"Keep-Alive", "timeout=5", false},
        HeaderCase{"Upgrade", "websocket", false}, HeaderCase{"TE", "trailers", false},
        HeaderCase{"Trailer", "x-sum", false}, HeaderCase{"Expect", "100-continue", false},
        HeaderCase{"Proxy-Authorization", "Basic eDp5", false}, HeaderCase{"proxy-connection", "keep-alive", false},
        HeaderCase{"Sec-Fetch-Site", "none", false}, HeaderCase{"SEC-CH-UA", "x", false},
        HeaderCase{"Cookie", "sid=1", false}, HeaderCase{"Cookie2", "$Version=1", false},
        HeaderCase{"Set-Cookie", "sid=1", false}, HeaderCase{"Date", "Tue, 15 Nov 1994 08:12:31 GMT", false},
        HeaderCase{"Via", "1.1 proxy", false}, HeaderCase{"Referer", "https://evil.example/", false},
        HeaderCase{"Origin", "https://evil.example", false}, HeaderCase{"Accept-Charset", "utf-8", false},
        HeaderCase{"Accept-Encoding", "identity", false}, HeaderCase{"DNT", "1", false},
        HeaderCase{"Access-Control-Request-Method", "PUT", false},
        HeaderCase{"X-HTTP-Method-Override", "TRACE", false},
        // What the drafts and the calendar send.
        HeaderCase{"Authorization", "Bearer ya29.token", true}, HeaderCase{"x-api-key", "sk-ant-key", true},
        HeaderCase{"anthropic-version", "2023-06-01", true},
        HeaderCase{"anthropic-dangerous-direct-browser-access", "true", true},
        HeaderCase{"ai-gateway-protocol-version", "0.0.1", true},
        HeaderCase{"ai-language-model-id", "anthropic/claude-haiku-4.5", true},
        HeaderCase{"user-agent", "ai-sdk/anthropic/2.0.0", true}, HeaderCase{"Accept", "application/json", true},
        // Names that only begin like a refused one.
        HeaderCase{"Hostname", "a", true}, HeaderCase{"Secret-Token", "b", true}, HeaderCase{"Proxyish", "c", true}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A method is sent as written on the request line: only a token may be.
class HttpMethod : public HttpClientTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HttpMethod, that_is_not_a_token_is_refused_before_any_connection) {
  LocalServer server(8791, [](const ReceivedRequest&, const Send& send) { send("HTTP/1.1 204 No Content\r\n\r\n"); });
  HttpClient client(scope, loop.post());
  Seen seen;
  HttpRequest request = get("http://127.0.0.1:8791/v1/messages");
  request.method = GetParam();
  auto started = client.start(20, request, record(seen));
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "invalid request method");
  EXPECT_FALSE(loop.run_until([&] { return seen.head.has_value(); }, 300ms));
  EXPECT_EQ(server.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpMethod,
                         ::testing::Values("GET / HTTP/1.1\r\nHost: 127.0.0.1:8792\r\n\r\nGET", "POST\r\n",
                                           "POST\n", "PO ST", "", "GET\t", std::string("GET\0X", 5), "GÉT",
                                           "GET(1)"));

TEST_F(HttpClientTest, a_method_that_is_a_token_is_sent_as_written) {
  LocalServer server(8791, [](const ReceivedRequest&, const Send& send) { send("HTTP/1.1 204 No Content\r\n\r\n"); });
  HttpClient client(scope, loop.post());
  Seen seen;
  HttpRequest request = get("http://127.0.0.1:8791/dav");
  request.method = "M-SEARCH";
  ASSERT_TRUE(client.start(21, request, record(seen)).ok());
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].head.starts_with("M-SEARCH /dav HTTP/1.1\r\n")) << server.requests()[0].head;
}

// Credentials follow a redirect within the origin only. 127.0.0.1 and
// localhost are both allowed, and both reach the one test server.
struct RedirectCase {
  const char* name;
  const char* location;
  bool credentials_follow;
};
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class RedirectCredentials : public HttpClientTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectCredentials, follow_only_within_the_origin) {
  const RedirectCase& c = GetParam();
  LocalServer server(8791, [&](const ReceivedRequest& request, const Send& send) {
    if (request.head.starts_with("GET /start")) {
      send(std::string("HTTP/1.1 307 Temporary Redirect\r\nLocation: ") + c.location + "\r\nContent-Length: 0\r\n\r\n");
    } else {
      send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    }
  });
  HttpClient client(scope, loop.post());
  Seen seen;
  HttpRequest request = get("http://127.0.0.1:8791/start");
  request.headers = {{"Authorization", "Bearer ya29.token"}, {"X-API-Key", "sk-ant-key"},
                     {"anthropic-version", "2023-06-01"}};
  ASSERT_TRUE(client.start(22, request, record(seen)).ok());
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }));
  ASSERT_TRUE(seen.head && seen.head->ok());
  auto received = server.requests();
  ASSERT_EQ(received.size(), 2u);
  const std::string& second = received[1].head;
  EXPECT_TRUE(second.starts_with("GET /next HTTP/1.1\r\n")) << second;
  for (const char* line : {"Authorization: Bearer ya29.token\r\n", "X-API-Key: sk-ant-key\r\n"}) {
    EXPECT_EQ(second.find(line) != std::string::npos, c.credentials_follow) << line << second;
  }
  EXPECT_NE(second.find("\r\nanthropic-version: 2023-06-01"), std::string::npos) << second;  // the last header: no CRLF after it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectCredentials,
    ::testing::Values(RedirectCase{"same_origin", "/next", true},
                      RedirectCase{"same_origin_absolute", "http://127.0.0.1:8791/next", true},
                      RedirectCase{"another_host", "http://localhost:8791/next", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::shell
