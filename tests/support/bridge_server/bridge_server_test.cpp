// bridge-server: its HTTP parsing, and the real program over a socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bridge_server/http.h"
#include "bridge_server/routes.h"
#include "support/temp_dir.h"

// Passed to posix_spawn, so the server inherits the test's environment.
extern char** environ;

namespace pelmor::bridge {
namespace {

struct ParseCase {
  const char* name;
  std::string bytes;
  std::string outcome;  // "more", "bad <status>", or "<method> <target> <body> <bytes consumed|all>"
};

// Renders a parse outcome as the compact text the cases compare. A request that consumed only part
// of the buffer prints its byte count instead of "all", and an empty body leaves two spaces in a
// row.
std::string summarise(const ParseOutcome& outcome, std::size_t size) {
  if (std::holds_alternative<NeedMore>(outcome)) return "more";
  if (auto* bad = std::get_if<BadRequest>(&outcome)) return "bad " + std::to_string(bad->status);
  const auto& p = std::get<Parsed>(outcome);
  return p.request.method + " " + p.request.target + " " + p.request.body + " " +
         (p.consumed == size ? "all" : std::to_string(p.consumed));
}

class ParseRequest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRequest, reads_one_request_or_says_what_is_missing) {
  EXPECT_EQ(summarise(parse_request(GetParam().bytes), GetParam().bytes.size()), GetParam().outcome);
}

// "more" covers an unfinished header block and a body shorter than its Content-Length (2 of 5
// bytes). In the leftover case, the OPTIONS request ends after 37 bytes: 24 for the request line,
// 7 for the Host line, and 6 for the three line ends, with the next request left unread.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRequest,
    ::testing::Values(
        ParseCase{"whole", "POST /invoke HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", "POST /invoke {} all"},
        ParseCase{"headers_not_yet_ended", "POST /invoke HTTP/1.1\r\nContent-Len", "more"},
        ParseCase{"body_not_yet_whole", "POST /invoke HTTP/1.1\r\nContent-Length: 5\r\n\r\n{}", "more"},
        ParseCase{"next_request_left_in_the_buffer",
                  "OPTIONS /invoke HTTP/1.1\r\nHost: x\r\n\r\nPOST /invoke HTTP/1.1\r\n", "OPTIONS /invoke  37"},
        ParseCase{"header_names_in_any_case", "POST / HTTP/1.1\r\ncOnTeNt-LeNgTh: 1\r\n\r\nx", "POST / x all"},
        ParseCase{"bad_request_line", "POST\r\n\r\n", "bad 400"},
        ParseCase{"unknown_version", "GET / HTTP/2\r\n\r\n", "bad 400"},
        ParseCase{"bad_length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "bad 400"},
        ParseCase{"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "bad 501"},
        ParseCase{"body_too_large", "POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", "bad 413"}),
    [](const auto& info) { return std::string(info.param.name); });

// Under HTTP/1.1 the connection stays open unless Connection: close is sent, matched in any letter
// case; under HTTP/1.0 it closes unless keep-alive is asked for.
TEST(HttpRequest, keep_alive_follows_the_version_and_the_connection_header) {
  auto keep = [](const std::string& head) {
    return std::get<Parsed>(parse_request(head + "\r\n\r\n")).request.keep_alive();
  };
  EXPECT_TRUE(keep("GET / HTTP/1.1"));
  EXPECT_FALSE(keep("GET / HTTP/1.1\r\nConnection: Close"));
  EXPECT_FALSE(keep("GET / HTTP/1.0"));
  EXPECT_TRUE(keep("GET / HTTP/1.0\r\nConnection: keep-alive"));
}

TEST(LoopbackOrigin, is_exactly_a_loopback_host_with_an_optional_numeric_port) {
  for (const char* origin : {"http://127.0.0.1", "http://127.0.0.1:5173", "http://localhost:80", "http://[::1]:4173"}) {
    EXPECT_TRUE(is_loopback_origin(origin)) << origin;
  }
  for (const char* origin : {"http://127.0.0.1.example.com", "http://localhost.example.com:80", "https://127.0.0.1",
                             "http://127.0.0.1:", "http://127.0.0.1:80x", "http://127.0.0.1:80/", "null",
                             "http://127.0.0.2", "http://user@127.0.0.1", ""}) {
    EXPECT_FALSE(is_loopback_origin(origin)) << origin;
  }
}

// The real program on a fresh database, ended when the test ends.
class BridgeServer : public ::testing::Test {
 protected:
  // Spawns the server with its standard output going into a pipe. The first line must read "port
  // token". A new temporary folder gives each test its own database.
  void SetUp() override {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only the parent keeps one.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string db = dir.file("pelmor.db");
    const char* argv[] = {PELMOR_BRIDGE_SERVER, "--db", db.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, PELMOR_BRIDGE_SERVER, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the write end, so a child that exits without writing gives
    // fgets end-of-file instead of leaving it blocked.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char first[128] = {};
    ASSERT_NE(fgets(first, sizeof first, lines), nullptr) << "no port line";
    fclose(lines);
    std::istringstream words(first);
    ASSERT_TRUE(words >> port >> token) << first;
    // Every request in these tests must carry this 32-character token.
    ASSERT_EQ(token.size(), 32u) << first;
  }

  // Stops the server and reaps it, so no process or port outlives the test.
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  // Sends one request with the run's token and returns the whole response.
  std::string request(const std::string& head, const std::string& body = "") {
    // The token header goes after the caller's head lines, so a head can carry extra headers of
    // its own.
    return raw_request(head + "\r\nX-Bridge-Token: " + token, body);
  }

  std::string raw_request(const std::string& head, const std::string& body = "") {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Every request closes after one response and states its length; the receive loop below then
    // ends when the server closes the socket.
    std::string bytes = head + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body;
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    std::string response;
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) response.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return response;
  }

  static std::string body_of(const std::string& response) { return response.substr(response.find("\r\n\r\n") + 4); }

  testing::TempDir dir;
  pid_t pid = -1;
  int port = 0;
  std::string token;
};

// The envelope is {"ok": result}, with null when there is no result, or {"err": text} for an
// unknown command. In a fresh database the first stored span gets id 1.
TEST_F(BridgeServer, answers_commands_with_the_dispatchers_envelope) {
  const std::string span = R"({"start_ts":10,"end_ts":20,"app":"Editor","title":"a.txt","idle":false})";
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"insert_spans","args":{"spans":[)" + span + "]}}")),
            R"({"ok":null})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"get_spans","args":{"startTs":0,"endTs":100}})")),
            R"({"ok":[{"id":1,"start_ts":10,"end_ts":20,"app":"Editor","title":"a.txt","idle":false}]})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"no_such","args":{}})")),
            R"({"err":"Command no_such not found"})");
}

// save_pdf refuses a path until that path has been registered through the test route; after that,
// the file holds exactly the decoded base64 bytes.
TEST_F(BridgeServer, lets_save_pdf_write_only_registered_paths) {
  const std::string path = dir.file("invoice.pdf");
  const std::string save = R"({"cmd":"save_pdf","args":{"path":")" + path + R"(","base64Data":"JVBERi0="}})";
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", save)), R"({"err":"the path was not chosen in a save dialog"})");
  EXPECT_EQ(body_of(request("POST /test/register-save-path HTTP/1.1", R"({"path":")" + path + R"("})")),
            R"({"ok":null})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", save)), R"({"ok":null})");
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-");
}

// Any local user can reach the port: without this run's token nothing is run,
// stored or registered, whatever the route, origin or method.
TEST_F(BridgeServer, refuses_every_request_without_its_token) {
  const std::string path = dir.file("planted.pdf");
  const std::string span =
      R"({"cmd":"insert_spans","args":{"spans":[{"start_ts":1,"end_ts":2,"app":"x","title":"t","idle":false}]}})";
  const std::string reg = R"({"path":")" + path + R"("})";
  // The same length as the real token but a different first character. The next rows cover a token
  // one character shorter and one character longer.
  const std::string wrong = std::string(token.size(), token[0] == 'a' ? 'b' : 'a');
  struct Row {
    std::string head;
    std::string body;
  };
  // Every row must get a 403 with the same body: no token, a wrong, short, long or empty token, a
  // loopback Origin without a token, the register route without a valid token, and a GET.
  for (const auto& [head, body] : std::vector<Row>{
           {"POST /invoke HTTP/1.1", span},
           {"POST /invoke HTTP/1.1\r\nX-Bridge-Token: " + wrong, span},
           {"POST /invoke HTTP/1.1\r\nX-Bridge-Token: " + token.substr(1), span},
           {"POST /invoke HTTP/1.1\r\nX-Bridge-Token: " + token + "0", span},
           {"POST /invoke HTTP/1.1\r\nX-Bridge-Token:", span},
           {"POST /invoke HTTP/1.1\r\nOrigin: http://127.0.0.1:5173", span},
           {"POST /test/register-save-path HTTP/1.1", reg},
           {"POST /test/register-save-path HTTP/1.1\r\nX-Bridge-Token: " + wrong, reg},
           {"GET /invoke HTTP/1.1", ""},
       }) {
    const std::string refused = raw_request(head, body);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 403") << head;
    EXPECT_EQ(body_of(refused), R"({"err":"missing or wrong token"})") << head;
  }
  // Afterwards nothing was stored and nothing was registered: get_spans is empty, and save_pdf
  // still refuses the path.
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"get_spans","args":{"startTs":0,"endTs":100}})")),
            R"({"ok":[]})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1",
                            R"({"cmd":"save_pdf","args":{"path":")" + path + R"(","base64Data":"JVBERi0="}})")),
            R"({"err":"the path was not chosen in a save dialog"})");
}

TEST_F(BridgeServer, refuses_a_message_nested_too_deep_and_goes_on) {
  // 100000 brackets nested far past the 64-level limit. The server must answer 400, and the next
  // request proves it is still serving.
  const std::string deep = R"({"cmd":"get_spans","args":{"startTs":0,"endTs":1,"x":)" + std::string(100000, '[') +
                           std::string(100000, ']') + "}}";
  const std::string refused = request("POST /invoke HTTP/1.1", deep);
  EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 400");
  EXPECT_EQ(body_of(refused), R"({"err":"bridge message nested deeper than 64 levels"})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"get_spans","args":{"startTs":0,"endTs":1}})")),
            R"({"ok":[]})");
}

// The page's JSON.stringify writes half a surrogate pair as an escape; that one
// character reads as U+FFFD instead of refusing the whole message.
TEST_F(BridgeServer, reads_a_lone_surrogate_as_u_fffd_and_stores_the_message) {
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1",
                            R"({"cmd":"insert_spans","args":{"spans":[{"start_ts":1,"end_ts":2,"app":"Editor",)"
                            R"("title":"a\ud800b \ud83d\ude00","idle":false}]}})")),
            R"({"ok":null})");
  EXPECT_EQ(body_of(request("POST /invoke HTTP/1.1", R"({"cmd":"get_spans","args":{"startTs":0,"endTs":10}})")),
            "{\"ok\":[{\"id\":1,\"start_ts\":1,\"end_ts\":2,\"app\":\"Editor\",\"title\":\"a\xEF\xBF\xBD"
            "b \xF0\x9F\x98\x80\",\"idle\":false}]}");
}

// A preflight from a loopback origin echoes that origin back. A POST from a look-alike host is
// refused with 403 even when it carries the token, and a body that is not JSON gets 400.
TEST_F(BridgeServer, permits_loopback_pages_and_refuses_other_origins) {
  const std::string preflight =
      raw_request("OPTIONS /invoke HTTP/1.1\r\nOrigin: http://127.0.0.1:5173\r\nAccess-Control-Request-Method: POST");
  EXPECT_EQ(preflight.substr(0, 12), "HTTP/1.1 204");
  EXPECT_NE(preflight.find("Access-Control-Allow-Origin: http://127.0.0.1:5173\r\n"), std::string::npos);
  // A preflight runs nothing, so it needs no token; it names the header the page then sends.
  EXPECT_NE(preflight.find("Access-Control-Allow-Headers: Content-Type, X-Bridge-Token\r\n"), std::string::npos);

  const std::string foreign =
      request("POST /invoke HTTP/1.1\r\nOrigin: http://127.0.0.1.example.com", R"({"cmd":"tracking_status"})");
  EXPECT_EQ(foreign.substr(0, 12), "HTTP/1.1 403");
  EXPECT_EQ(request("POST /invoke HTTP/1.1", "not json").substr(0, 12), "HTTP/1.1 400");
}

}  // namespace
}  // namespace pelmor::bridge
