// The loopback sign-in listener against raw sockets: what each request yields,
// the exact answer bytes, and that nothing a client does (or fails to do) can
// stall the wait, cancel or the deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "oauth/listener.h"
#include "oauth/redirect_answer.h"
#include "oauth/redirect_request.h"

using namespace pelmor;
using namespace std::chrono_literals;

namespace {

// Shows a code with the prefix "code " and a failure by its message, so an empty code still reads
// as "code " and cannot be mistaken for a refusal.
std::string outcome(const Result<std::string>& r) { return r.ok() ? "code " + *r : r.error().message; }

// A raw TCP client on 127.0.0.1.
class Client {
 public:
  // Opens and connects at once. Whether the connect succeeded is kept, so a test can see a port
  // that refuses connections.
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval limit{5, 0};  // a server that never closes fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // An ASSERT inside a void member stops only this call. MSG_NOSIGNAL keeps a send to a closed
  // listener from raising SIGPIPE.
  void send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // Marking the descriptor -1 makes any second close, including the one in the destructor, do
  // nothing.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Everything until the server closes; "<still open>" is added when it has not
  // closed within the time limit.
  std::string read_all() {
    std::string all;
    char buf[1024];
    ssize_t n;
    while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<std::size_t>(n));
    // When SO_RCVTIMEO expires, recv fails with EAGAIN or EWOULDBLOCK. A return of 0 is the
    // server's close and adds nothing, and other errors such as a reset return only what was read.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) all += "<still open>";
    return all;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Opens a listener and runs wait_for_redirect on its own thread, keeping the cancel source and the
// future so a test can cancel the wait and read its result.
struct Wait {
  std::shared_ptr<OAuthListener> listener;
  std::uint16_t port;
  util::CancelAll cancels;
  std::future<Result<std::string>> result;

  // `queued` runs between opening the listener and starting the wait: the
  // connections it makes wait in the listen queue and are all accepted at once.
  explicit Wait(oauth::WaitLimits limits = {}, std::optional<std::string> state = std::nullopt,
                const std::function<void(std::uint16_t)>& queued = {}) {
    // A constructor cannot use ASSERT, so a failed open throws and fails the test.
    auto opened = oauth::open_listener();
    if (!opened) throw std::runtime_error(opened.error().message);
    listener = *opened;
    // The port is copied before the listener is moved into the thread's lambda; after the move the
    // listener member is empty.
    port = listener->port;
    if (queued) queued(port);
    // The ticket is taken before the thread starts, so a cancel() made at any later point reaches
    // this wait.
    result = std::async(std::launch::async,
                        [limits, state, l = std::move(listener), ticket = cancels.ticket()]() mutable {
                          return oauth::wait_for_redirect(std::move(l), ticket, state, limits);
                        });
  }
  void cancel() { cancels.cancel(); }
  // On a timeout the wait is cancelled and waited for before "<still waiting>" is returned, so the
  // thread never outlives the test.
  std::string finished_within(std::chrono::milliseconds limit) {
    if (result.wait_for(limit) != std::future_status::ready) {
      cancel();
      result.wait();
      return "<still waiting>";
    }
    return outcome(result.get());
  }
};

// A whole request: the request line, a Host header and the blank line that ends the headers.
std::string get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

}  // namespace

// The answer is 99 header bytes (17 for the status line, 40 for Content-Type, 21 for
// Content-Length, 19 for Connection and 2 for the blank line) plus the 215-byte page, 314 in all.
TEST(oauth_answer, is_the_fixed_314_bytes_with_the_215_byte_page) {
  auto page = oauth::redirect_page();
  EXPECT_EQ(page.size(), 215u);
  // The three escaped bytes in the page text form one character but count as three of the 215
  // bytes.
  EXPECT_EQ(std::string(page),
            "<html><body style=\"font-family:sans-serif;background:#0f0f11;color:#f2f2f4;display:flex;align-items:"
            "center;justify-content:center;height:100vh\"><p>Pelmor is connected \xE2\x80\x94 you can close this "
            "window.</p></body></html>");
  EXPECT_EQ(std::string(oauth::redirect_answer()),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 215\r\nConnection: "
            "close\r\n\r\n" +
                std::string(page));
  EXPECT_EQ(oauth::redirect_answer().size(), 314u);
}

struct RequestCase {
  const char* request;
  const char* expected;  // "" when the request is not a redirect
};

class redirect_request : public ::testing::TestWithParam<RequestCase> {};

TEST_P(redirect_request, first_code_or_error_parameter_decides) {
  // read_redirect yields nothing for a request that is not a redirect, shown here as the empty
  // string, and otherwise a code or a refusal.
  auto verdict = oauth::read_redirect(GetParam().request);
  EXPECT_EQ(verdict ? outcome(*verdict) : "", GetParam().expected);
}

// The first code or error parameter decides, in either order. A code is percent-decoded with +
// read as a space; broken escapes such as %zz and a cut %4 stay as written, and invalid UTF-8
// becomes U+FFFD. An error value is kept as sent. The path, empty parameters and bare LF endings
// do not matter, and names such as codes, cod or a bare error do not count. The target must be on
// the first line, and non-HTTP bytes and empty input are no redirect.
INSTANTIATE_TEST_SUITE_P(
    targets, redirect_request,
    ::testing::Values(
        RequestCase{"GET /?code=4%2Fabc&scope=x HTTP/1.1\r\n", "code 4/abc"},
        RequestCase{"GET /?state=1&code=xyz HTTP/1.1\r\n", "code xyz"},
        RequestCase{"GET /?code= HTTP/1.1\r\n", "code "},
        RequestCase{"GET /?code=a+b%20c%zz%4 HTTP/1.1\r\n", "code a b c%zz%4"},
        RequestCase{"GET /?code=%C3%A6%FF HTTP/1.1\r\n", "code \xC3\xA6\xEF\xBF\xBD"},
        RequestCase{"GET /?error=access_denied HTTP/1.1\r\n", "authorization denied: error=access_denied"},
        RequestCase{"GET /?error=x&code=y HTTP/1.1\r\n", "authorization denied: error=x"},
        RequestCase{"GET /?code=y&error=x HTTP/1.1\r\n", "code y"},
        RequestCase{"GET /?error=a%20b HTTP/1.1\r\n", "authorization denied: error=a%20b"},
        RequestCase{"GET /cb/path?x=1&&code=z HTTP/1.1\r\n", "code z"},
        RequestCase{"GET /?codes=1&cod=2&error HTTP/1.1\r\n", ""},
        RequestCase{"GET /favicon.ico HTTP/1.1\r\n", ""},
        RequestCase{"GET /?code=later HTTP/1.1\nHost: x\n", "code later"},
        RequestCase{"GET\r\n/?code=second-line HTTP/1.1\r\n", ""},
        RequestCase{"   GET    /?code=spaced   HTTP/1.1", "code spaced"},
        RequestCase{"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", ""},
        RequestCase{"", ""}));

struct StateCase {
  const char* request;
  const char* expected;
};

class redirect_with_state : public ::testing::TestWithParam<StateCase> {};

// Only a redirect that brings our state back is ours; anything else is ignored.
TEST_P(redirect_with_state, counts_only_with_the_expected_state) {
  // With an expected state, read_redirect answers only a request whose state equals it.
  auto verdict = oauth::read_redirect(GetParam().request, "s-1_A");
  EXPECT_EQ(verdict ? outcome(*verdict) : "", GetParam().expected);
}

// The state is compared after percent-decoding, so s%2D1_A matches. A refusal needs the state too,
// and a missing, empty, different or longer state is ignored.
INSTANTIATE_TEST_SUITE_P(
    targets, redirect_with_state,
    ::testing::Values(StateCase{"GET /?code=c&state=s-1_A HTTP/1.1\r\n", "code c"},
                      StateCase{"GET /?state=s%2D1_A&code=c HTTP/1.1\r\n", "code c"},
                      StateCase{"GET /?error=access_denied&state=s-1_A HTTP/1.1\r\n",
                                "authorization denied: error=access_denied"},
                      StateCase{"GET /?code=c HTTP/1.1\r\n", ""},
                      StateCase{"GET /?code=c&state=other HTTP/1.1\r\n", ""},
                      StateCase{"GET /?code=c&state= HTTP/1.1\r\n", ""},
                      StateCase{"GET /?code=c&state=s-1_A2 HTTP/1.1\r\n", ""},
                      StateCase{"GET /?error=access_denied HTTP/1.1\r\n", ""}));

struct ServeCase {
  const char* name;
  std::string first;  // sent on a connection before the redirect
  std::string redirect;
  const char* expected;
};

class listener_serves : public ::testing::TestWithParam<ServeCase> {};

// Whatever comes first, every connection gets the page and the redirect is served.
TEST_P(listener_serves, answers_every_connection_and_returns_the_redirect) {
  // The default Wait: no limits changed and no expected state, so any code counts.
  Wait wait;
  // The earlier connection is read to its close before the browser connects, so the two requests
  // reach the listener one after the other.
  if (!GetParam().first.empty()) {
    Client before(wait.port);
    before.send(GetParam().first);
    EXPECT_EQ(before.read_all(), oauth::redirect_answer());
  }
  Client browser(wait.port);
  browser.send(GetParam().redirect);
  EXPECT_EQ(browser.read_all(), oauth::redirect_answer());
  EXPECT_EQ(wait.finished_within(5s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    requests, listener_serves,
    ::testing::Values(ServeCase{"plain", "", get("/?code=4%2Fabc&scope=x"), "code 4/abc"},
                      ServeCase{"icon_first", get("/favicon.ico"), get("/?code=c1"), "code c1"},
                      ServeCase{"not_http_first", "\x16\x03\x01garbage\n", get("/?code=c2"), "code c2"},
                      ServeCase{"denied", "", get("/?error=access_denied"), "authorization denied: error=access_denied"},
                      ServeCase{"request_line_only", "", "GET /?code=bare HTTP/1.1\n", "code bare"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(oauth_listener, a_redirect_without_our_state_is_answered_and_ignored) {
  Wait wait({}, "xyz");
  // Each ignored request still gets the page, and none of them ends the wait.
  for (const char* target : {"/?code=forged", "/?code=forged&state=abc", "/?error=access_denied"}) {
    Client other(wait.port);
    other.send(get(target));
    EXPECT_EQ(other.read_all(), oauth::redirect_answer()) << target;
  }
  Client browser(wait.port);
  browser.send(get("/?code=real&state=xyz"));
  EXPECT_EQ(wait.finished_within(5s), "code real");
}

TEST(oauth_listener, a_request_split_across_packets_yields_the_whole_code) {
  Wait wait;
  Client browser(wait.port);
  // The request line is cut inside the code, so the listener must join the two reads: 4%2F0Ab plus
  // cdef gives 4/0Abcdef.
  browser.send("GET /?code=4%2F0Ab");
  std::this_thread::sleep_for(300ms);  // more than one poll: the first piece is read alone
  browser.send("cdef&scope=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(browser.read_all(), oauth::redirect_answer());
  EXPECT_EQ(wait.finished_within(5s), "code 4/0Abcdef");
}

TEST(oauth_listener, a_silent_connection_neither_stalls_the_redirect_nor_cancel) {
  Wait wait;
  // This connection sends nothing and stays open while the browser's request is served.
  Client silent(wait.port);
  Client browser(wait.port);
  browser.send(get("/?code=past-the-silent-one"));
  EXPECT_EQ(browser.read_all(), oauth::redirect_answer());
  EXPECT_EQ(wait.finished_within(2s), "code past-the-silent-one");

  Wait second;
  Client silent_again(second.port);
  silent_again.send("GET /?code=never-ends");  // and no end of line ever comes
  // Lets the listener take in the half line before the cancel is asked.
  std::this_thread::sleep_for(200ms);
  auto asked = std::chrono::steady_clock::now();
  second.cancel();
  EXPECT_EQ(second.finished_within(2s), "cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 400ms);  // within about one poll
}

// One connection that never delivers a whole request line, described by what it sends and how it
// ends.
struct UnreadCase {
  const char* name;
  std::string sent;        // "" sends nothing
  bool ends_its_side;      // then shuts its sending side
  bool runs_out_its_time;  // and the listener closes it only when its read time is up
};

class listener_unread_line : public ::testing::TestWithParam<UnreadCase> {};

// A connection whose request line never came whole is closed without the page,
// so no browser reads "connected" for a request that was not read; the wait goes
// on and the next whole redirect is served.
TEST_P(listener_unread_line, is_closed_without_the_page_and_never_counts) {
  // A short read time keeps the cases that wait it out quick.
  oauth::WaitLimits limits;
  limits.request_time = 300ms;
  Wait wait(limits);
  {
    auto connecting = std::chrono::steady_clock::now();  // before the listener can have taken it
    Client unread(wait.port);
    if (!GetParam().sent.empty()) unread.send(GetParam().sent);
    if (GetParam().ends_its_side) ::shutdown(unread.fd(), SHUT_WR);
    // An empty read means the listener closed the connection without writing anything.
    EXPECT_EQ(unread.read_all(), "");
    if (GetParam().runs_out_its_time) {  // not before: a browser's pre-connection may still bring its request
      EXPECT_GE(std::chrono::steady_clock::now() - connecting, limits.request_time);
    }
  }
  Client browser(wait.port);
  browser.send(get("/?code=whole"));
  EXPECT_EQ(browser.read_all(), oauth::redirect_answer());
  EXPECT_EQ(wait.finished_within(5s), "code whole");
}

// Only the two cases that neither end their side nor overflow are checked to have waited out their
// read time. The others must also be closed without the page, and the wait still serves the
// browser after each.
INSTANTIATE_TEST_SUITE_P(
    connections, listener_unread_line,
    ::testing::Values(UnreadCase{"silent_until_its_time", "", false, true},
                      UnreadCase{"half_a_line_until_its_time", "GET /?code=cut", false, true},
                      UnreadCase{"half_a_line_then_the_end", "GET /?code=cut-too", true, false},
                      UnreadCase{"nothing_then_the_end", "", true, false},
                      UnreadCase{"a_line_longer_than_is_read", "GET /?code=" + std::string(5000, 'x'), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(oauth_listener, a_client_that_closes_early_does_not_end_the_process_or_the_wait) {
  Wait wait;
  // Twenty requests whose clients are gone before the answer; the wait must still be running for
  // the browser after them.
  for (int i = 0; i < 20; ++i) {
    Client gone(wait.port);
    gone.send(get("/favicon.ico"));
    gone.close();  // before the answer is read: the write may meet a closed peer
  }
  {
    // Connects and closes without sending anything.
    Client reset(wait.port);
    reset.close();
  }
  Client browser(wait.port);
  browser.send(get("/?code=still-here"));
  EXPECT_EQ(wait.finished_within(5s), "code still-here");
}

TEST(oauth_listener, more_connections_than_it_reads_at_once_still_reach_the_redirect) {
  oauth::WaitLimits limits;
  // Only two connections are read at once while five idle ones are open, and the browser's
  // redirect must still get through.
  limits.max_connections = 2;
  Wait wait(limits);
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(std::make_unique<Client>(wait.port));
  // Gives the listener time to take in the idle connections before the browser arrives.
  std::this_thread::sleep_for(200ms);
  Client browser(wait.port);
  browser.send(get("/?code=crowded"));
  EXPECT_EQ(wait.finished_within(5s), "code crowded");
}

struct CrowdCase {
  const char* name;
  std::vector<std::string> sends;  // taken in turn by the crowd's connections; "" sends nothing
};

class listener_crowd : public ::testing::TestWithParam<CrowdCase> {};

// The browser's redirect, then more connections than are read at once, all in
// before the wait looks: the redirect is read before anything is dropped.
TEST_P(listener_crowd, the_redirect_ahead_of_a_crowd_always_arrives) {
  std::unique_ptr<Client> browser;
  std::vector<std::unique_ptr<Client>> crowd;
  // Everything here runs before the wait starts, so the browser's request and the 20 crowd
  // connections all sit in the listen queue together, with the browser first.
  Wait wait({}, std::nullopt, [&](std::uint16_t port) {
    browser = std::make_unique<Client>(port);
    browser->send(get("/?code=first-in"));
    for (std::size_t i = 0; i < 20; ++i) {
      crowd.push_back(std::make_unique<Client>(port));
      // The crowd cycles through the case's sends; with mixed, connection i takes sends[i % 4].
      const auto& bytes = GetParam().sends[i % GetParam().sends.size()];
      if (!bytes.empty()) crowd.back()->send(bytes);
    }
  });
  EXPECT_EQ(wait.finished_within(5s), "code first-in");
  // The browser's answer is read only after the wait has returned, so the listener must have
  // written it in full while the crowd was pending.
  EXPECT_EQ(browser->read_all(), oauth::redirect_answer());
}

INSTANTIATE_TEST_SUITE_P(
    crowds, listener_crowd,
    ::testing::Values(CrowdCase{"silent", {""}}, CrowdCase{"junk_lines", {"\x16\x03\x01garbage\n"}},
                      CrowdCase{"unended_lines", {"GET /?code=not-this"}},
                      CrowdCase{"mixed", {"", "\x16\x03\x01garbage\n", "GET /?code=not-this", get("/favicon.ico")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(oauth_listener, a_full_table_drops_a_silent_connection_without_the_page_and_keeps_a_split_redirect) {
  oauth::WaitLimits limits;
  limits.max_connections = 2;
  std::unique_ptr<Client> split, silent, silent_too;
  // Three connections are queued against a table of two: a half-sent redirect and two that never
  // speak.
  Wait wait(limits, std::nullopt, [&](std::uint16_t port) {
    split = std::make_unique<Client>(port);
    split->send("GET /?code=sp");
    silent = std::make_unique<Client>(port);
    silent_too = std::make_unique<Client>(port);
  });
  EXPECT_EQ(silent->read_all(), "");  // closed to make room, and told nothing
  // The rest of the request line arrives only now, so the split connection had to be kept while a
  // silent one was dropped; sp plus lit gives the code split.
  split->send("lit HTTP/1.1\r\n\r\n");
  EXPECT_EQ(split->read_all(), oauth::redirect_answer());
  EXPECT_EQ(wait.finished_within(5s), "code split");
}

TEST(oauth_listener, no_browser_ends_with_the_deadline_within_one_poll) {
  oauth::WaitLimits limits;
  // No client connects, so the wait ends on its 400 ms deadline; the upper limit allows 300 ms
  // past it.
  limits.deadline = 400ms;
  auto started = std::chrono::steady_clock::now();
  Wait wait(limits);
  EXPECT_EQ(wait.finished_within(3s), "timed out waiting for Google sign-in");
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 400ms + 300ms);
}

TEST(oauth_listener, cancel_is_looked_at_before_the_deadline) {
  // Calls wait_for_redirect directly on this thread, with the cancel made before the wait starts.
  auto listener = oauth::open_listener();
  ASSERT_TRUE(listener.ok()) << listener.error().message;
  util::CancelAll cancels;
  auto ticket = cancels.ticket();
  cancels.cancel();
  oauth::WaitLimits limits;
  limits.deadline = -1s;  // already past
  // Both the cancel and the deadline already hold, and the result is cancelled, so the cancel is
  // checked first.
  EXPECT_EQ(outcome(oauth::wait_for_redirect(*listener, ticket, std::nullopt, limits)), "cancelled");
}

TEST(oauth_listener, the_port_is_free_again_after_the_wait) {
  oauth::WaitLimits limits;
  // A zero deadline ends the wait at once with a timeout.
  limits.deadline = 0ms;
  Wait wait(limits);
  std::uint16_t port = wait.port;
  EXPECT_EQ(wait.finished_within(2s), "timed out waiting for Google sign-in");
  Client late(port);
  // A refused connect shows that the listener's port was closed when the wait ended.
  EXPECT_FALSE(late.connected());
}
