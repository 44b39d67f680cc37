// The sign-in commands through the dispatcher: the slot between oauth_begin and
// oauth_wait, the asynchronous reply, and cancel at each step.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "support/test_core.h"

using namespace pelmor;
using namespace pelmor::commands;
using namespace std::chrono_literals;
using pelmor::testing::TestCore;

namespace {

// Folds a result into one comparable string: a value becomes "ok " plus its JSON dump, so a
// returned code 4/abc reads ok "4/abc", and a failure becomes its bare message.
std::string outcome(const Result<Value>& r) { return r.ok() ? "ok " + r->dump() : r.error().message; }

// Opens a sign-in listener through the dispatcher and returns its port; on failure the expectation
// records it and 0 is returned.
std::uint16_t begin(TestCore& core) {
  auto port = core.call("oauth_begin");
  EXPECT_TRUE(port.ok() && port->is_number_unsigned()) << outcome(port);
  return port.ok() ? port->get<std::uint16_t>() : 0;
}

// The state that wait sends by default and that ours appends, so the two match unless a test
// passes another state.
constexpr const char* kState = "st8-Q";

// A redirect target that brings our state back.
std::string ours(const std::string& query) { return "/?" + query + "&state=" + kState; }

// Dispatches oauth_wait without blocking and returns a future for its reply. The promise is shared
// with the callback because the reply may come long after this function has returned.
std::future<std::string> wait(TestCore& core, Json args = {{"state", kState}}) {
  auto promise = std::make_shared<std::promise<std::string>>();
  core.dispatcher->dispatch("oauth_wait", args,
                            [promise](Result<Value> r) { promise->set_value(outcome(r)); });
  return promise->get_future();
}

// Waits at most limit for the reply and otherwise yields "<no reply>", so a wait that never ends
// fails the comparison instead of hanging the test.
std::string settled(std::future<std::string>& reply, std::chrono::milliseconds limit = 3s) {
  return reply.wait_for(limit) == std::future_status::ready ? reply.get() : "<no reply>";
}

// Connects and sends one request; false when nothing listens on the port.
bool redirect(std::uint16_t port, const std::string& target) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection means nothing listens on the port; tests use that false to show a
  // listener was closed.
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (ok) {
    std::string request = "GET " + target + " HTTP/1.1\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    char buf[512];
    // Reads until the listener closes, so by the time this returns the request has been taken in
    // and answered.
    while (ok && ::recv(fd, buf, sizeof buf, 0) > 0) {
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

TEST(oauth_commands, begin_then_wait_replies_with_the_code_later) {
  TestCore core;
  auto port = begin(core);
  auto reply = wait(core);
  EXPECT_EQ(reply.wait_for(200ms), std::future_status::timeout);  // the dispatcher did not block on it
  // The percent-encoded %2F comes back decoded, so the reply is the code 4/abc.
  ASSERT_TRUE(redirect(port, ours("code=4%2Fabc&scope=x")));
  EXPECT_EQ(settled(reply), "ok \"4/abc\"");
  EXPECT_FALSE(redirect(port, ours("code=again")));  // the listener is closed once done
}

TEST(oauth_commands, a_wait_without_a_listener_in_the_slot_fails_at_once) {
  TestCore core;
  auto none = wait(core);
  EXPECT_EQ(settled(none, 100ms), "no OAuth flow in progress");

  // The first wait takes the listener out of the slot, so the second wait finds none and fails at
  // once, while the first is still served by the redirect.
  auto port = begin(core);
  auto first = wait(core);
  auto second = wait(core);
  EXPECT_EQ(settled(second, 100ms), "no OAuth flow in progress");
  ASSERT_TRUE(redirect(port, ours("error=access_denied")));
  EXPECT_EQ(settled(first), "authorization denied: error=access_denied");
}

TEST(oauth_commands, a_second_begin_closes_the_first_port_and_serves_the_second) {
  TestCore core;
  auto first = begin(core);
  auto second = begin(core);
  EXPECT_NE(first, second);
  // The first port no longer accepts connections once the second begin has run, and the wait is
  // served by the second listener.
  EXPECT_FALSE(redirect(first, ours("code=old")));
  auto reply = wait(core);
  ASSERT_TRUE(redirect(second, ours("code=new")));
  EXPECT_EQ(settled(reply), "ok \"new\"");
}

TEST(oauth_commands, cancel_while_listening_closes_the_listener) {
  TestCore core;
  auto port = begin(core);
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
  EXPECT_FALSE(redirect(port, ours("code=x")));
  auto reply = wait(core);
  EXPECT_EQ(settled(reply, 100ms), "no OAuth flow in progress");
}

TEST(oauth_commands, cancel_while_waiting_ends_the_wait_within_a_poll_and_not_the_next_one) {
  TestCore core;
  begin(core);
  auto reply = wait(core);
  // Gives the wait time to start before the cancel, so the cancel ends a wait that is already
  // polling.
  std::this_thread::sleep_for(50ms);
  auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
  EXPECT_EQ(settled(reply, 1s), "cancelled");
  // The cancel must show in the reply within 400 ms of being asked.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 400ms);

  // The next sign-in is not cancelled by the earlier flag.
  auto port = begin(core);
  auto next = wait(core);
  // A cancel flag left over from the earlier flow would end this wait at once; staying unanswered
  // for 300 ms shows that it starts fresh.
  EXPECT_EQ(next.wait_for(300ms), std::future_status::timeout);
  ASSERT_TRUE(redirect(port, ours("code=fresh")));
  EXPECT_EQ(settled(next), "ok \"fresh\"");
}

TEST(oauth_commands, a_begin_right_after_a_cancel_still_ends_the_earlier_wait) {
  TestCore core;
  begin(core);
  auto old = wait(core);
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
  auto port = begin(core);  // before the earlier wait has polled its flag
  // The cancel still reaches the earlier wait even though a new begin came between the cancel and
  // that wait's next poll.
  EXPECT_EQ(settled(old, 1s), "cancelled");
  auto next = wait(core);
  ASSERT_TRUE(redirect(port, ours("code=fresh")));
  EXPECT_EQ(settled(next), "ok \"fresh\"");
}

// oauth_cancel succeeds with null whether or not a flow exists, even twice in a row.
TEST(oauth_commands, cancel_without_a_flow_never_fails) {
  TestCore core;
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
}

TEST(oauth_commands, a_wait_with_a_state_serves_only_the_redirect_that_carries_it) {
  TestCore core;
  auto port = begin(core);
  auto reply = wait(core, {{"state", "s1"}});
  // Both forged redirects are still answered, so redirect returns true, but neither ends the wait;
  // only the one carrying s1 does.
  ASSERT_TRUE(redirect(port, "/?code=forged"));
  ASSERT_TRUE(redirect(port, "/?code=forged&state=s2"));
  EXPECT_EQ(reply.wait_for(300ms), std::future_status::timeout);
  ASSERT_TRUE(redirect(port, "/?code=mine&state=s1"));
  EXPECT_EQ(settled(reply), "ok \"mine\"");
}

struct BadStateCase {
  const char* name;
  Json args;
  const char* refusal;  // how the refusal begins
};

class oauth_wait_state : public ::testing::TestWithParam<BadStateCase> {};

// Without a state any page could hand us a code: nothing is waited for, and the
// listener stays for a wait that brings one.
TEST_P(oauth_wait_state, a_missing_or_unusable_state_is_refused_and_keeps_the_listener) {
  TestCore core;
  auto port = begin(core);
  auto bad = wait(core, GetParam().args);
  // rfind with position 0 can match only at the start, so this checks that the reply begins with
  // the refusal.
  EXPECT_EQ(settled(bad, 100ms).rfind(GetParam().refusal, 0), 0u);
  auto reply = wait(core);
  ASSERT_TRUE(redirect(port, ours("code=kept")));
  EXPECT_EQ(settled(reply), "ok \"kept\"");
}

// For a state that is not text, only the common prefix is pinned; the rest of that message is not
// checked.
INSTANTIATE_TEST_SUITE_P(
    args, oauth_wait_state,
    ::testing::Values(
        BadStateCase{"none", Json::object(),
                     "invalid args `state` for command `oauth_wait`: command oauth_wait missing required key state"},
        BadStateCase{"empty", {{"state", ""}}, "invalid args `state` for command `oauth_wait`: the state must not be empty"},
        BadStateCase{"not_text", {{"state", 5}}, "invalid args `state` for command `oauth_wait`: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(oauth_commands, one_cancel_ends_every_wait_in_progress_and_no_later_one) {
  TestCore core;
  auto first_port = begin(core);
  auto first = wait(core);
  // The first wait already holds its listener, and both waits are still running when the single
  // cancel comes.
  auto second_port = begin(core);
  auto second = wait(core);
  EXPECT_EQ(outcome(core.call("oauth_cancel")), "ok null");
  EXPECT_EQ(settled(first, 1s), "cancelled");
  EXPECT_EQ(settled(second, 1s), "cancelled");
  EXPECT_FALSE(redirect(first_port, ours("code=late")));  // both ports are free again
  EXPECT_FALSE(redirect(second_port, ours("code=late")));

  auto port = begin(core);
  auto next = wait(core);
  // The new wait stays unanswered until its own redirect, so the earlier cancel did not carry over
  // to it.
  EXPECT_EQ(next.wait_for(300ms), std::future_status::timeout);
  ASSERT_TRUE(redirect(port, ours("code=fresh")));
  EXPECT_EQ(settled(next), "ok \"fresh\"");
}
