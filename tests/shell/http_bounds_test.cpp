// What one request may hold: its body bound, and the window of chunks its
// caller has not taken. Servers on free ports of 127.0.0.1, each allowed by
// the test's own scope.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "local_server.h"
#include "shell/http/http_client.h"
#include "test_loop.h"

namespace pelmor::shell {
namespace {

using namespace std::chrono_literals;
using namespace pelmor::testing;  // LocalServer, Loop, ReceivedRequest
using Send = LocalServer::Send;

constexpr std::uint64_t KiB = 1 << 10;
constexpr std::uint64_t MiB = 1 << 20;
// Peak resident growth allowed while a request runs. The client holds one
// window (1 MiB) of chunks plus curl's and zlib's buffers; without the window a
// slow caller lets the whole answer pile up.
constexpr std::uint64_t kResidentBound = 8 * MiB;

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// 1 GiB of zeros as gzip (about 1 MiB). One mebibyte is deflated with a full
// flush, which leaves the stream aligned and without history, so the same
// bytes repeated 1024 times deflate the whole.
const std::string& gzip_bomb() {
  static const std::string bomb = [] {
    const std::string zeros(MiB, '\0');
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto deflated = [&](const std::string& in, int flush) {
      std::string out(deflateBound(&z, in.size()) + 64, '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      out.resize(out.size() - z.avail_out);
      return out;
    };
    const std::string piece = deflated(zeros, Z_FULL_FLUSH);
    const std::string last = deflated("", Z_FINISH);
    deflateEnd(&z);

    uLong crc_piece = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    uLong crc = crc_piece;
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    out += piece;
    for (int i = 1; i < 1024; ++i) {
      out += piece;
      crc = crc32_combine(crc, crc_piece, static_cast<z_off_t>(MiB));
    }
    out += last;
    // The trailer: CRC-32 and size, little-endian.
    for (std::uint32_t word : {static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(1024 * MiB)}) {
      for (int b = 0; b < 4; ++b) out += static_cast<char>((word >> (8 * b)) & 0xff);
    }
    return out;
  }();
  return bomb;
}

std::string chunk(std::size_t size) {
  char head[16];
  std::snprintf(head, sizeof head, "%zx\r\n", size);
  return head + std::string(size, 'x') + "\r\n";
}

constexpr const char* kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Sends 64 KiB chunks as fast as the client reads them, until it goes away.
struct EndlessServer {
  std::atomic<std::uint64_t> sent{0};
  std::atomic<bool> closed{false};
  LocalServer server{0, [this](const ReceivedRequest&, const Send& send) {
                       if (!send(kChunkedHead)) return;
                       const std::string piece = chunk(64 * KiB);
                       while (send(piece)) sent += 64 * KiB;
                       closed = true;
                     }};
};

HttpScope scope_for(std::initializer_list<int> ports) {
  std::vector<std::string> patterns;
  for (int port : ports) patterns.push_back("http://127.0.0.1:" + std::to_string(port) + "/*");
  std::vector<std::string_view> views(patterns.begin(), patterns.end());
  return HttpScope(views);
}

HttpRequest get(int port, std::string path) {
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + path;
  return request;
}

// Counts what arrives; every chunk costs the caller `pause`, as a busy page does.
struct Tally {
  std::optional<Result<HttpHead>> head;
  std::uint64_t bytes = 0;
  std::optional<Result<void>> end;
  std::uint64_t peak_resident = 0;
  bool settled() const { return (head && !head->ok()) || end.has_value(); }
};

HttpEvents tally(Tally& t, std::chrono::microseconds pause = 0us) {
  return {[&t](Result<HttpHead> h) { t.head = std::move(h); },
          [&t, pause](std::string c) {
            t.bytes += c.size();
            t.peak_resident = std::max(t.peak_resident, resident_bytes());
            std::this_thread::sleep_for(pause);
          },
          [&t](Result<void> e) { t.end = std::move(e); }};
}

struct BoundCase {
  const char* name;
  bool bomb;                     // else the endless stream
  std::uint64_t request_bound;   // zero: none
  std::uint64_t client_bound;    // zero: none
  const char* error;
  std::uint64_t bound;           // what may arrive at most
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class BodyBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BodyBound, stops_the_transfer_once_the_decoded_body_passes_it_within_bounded_memory) {
  const BoundCase& c = GetParam();
  const std::string& bomb = gzip_bomb();
  EndlessServer endless;
  LocalServer bomber(0, [&](const ReceivedRequest&, const Send& send) {
    send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n\r\n");
    send(bomb);
  });
  const int port = c.bomb ? bomber.port() : endless.server.port();
  HttpScope scope = scope_for({port});
  Loop loop;
  HttpClient client(scope, loop.post(), {}, HttpLimits{.body = c.client_bound});
  Tally seen;
  auto request = get(port, "/feed.ics");
  request.max_bytes = c.request_bound;
  const std::uint64_t before = resident_bytes();
  ASSERT_TRUE(client.start(1, request, tally(seen, 200us)).ok());
  // Past the bound there is nothing more to wait for.
  ASSERT_TRUE(loop.run_until([&] { return seen.settled() || seen.bytes > c.bound; }, 60s));

  ASSERT_TRUE(seen.head && seen.head->ok());
  ASSERT_TRUE(seen.end && !seen.end->ok());
  EXPECT_EQ(seen.end->error().message, c.error);
  EXPECT_LE(seen.bytes, c.bound);
  EXPECT_GT(seen.bytes, c.bound / 2);
  EXPECT_LE(seen.peak_resident - std::min(seen.peak_resident, before), kResidentBound)
      << "grew by " << (seen.peak_resident - std::min(seen.peak_resident, before)) / KiB << " KiB";
  if (!c.bomb) {
    for (int i = 0; i < 100 && !endless.closed; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(endless.closed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyBound,
    ::testing::Values(
        BoundCase{"gzip_bomb_past_the_requests_bound", true, 20 * MiB, 32 * MiB, "response is larger than 20 MiB",
                  20 * MiB},
        BoundCase{"gzip_bomb_past_the_clients_bound", true, 0, 4 * MiB, "response is larger than 4 MiB", 4 * MiB},
        BoundCase{"endless_stream_past_the_clients_bound", false, 64 * MiB, 8 * MiB, "response is larger than 8 MiB",
                  8 * MiB},
        BoundCase{"endless_stream_past_the_requests_bound", false, 100 * KiB, 0, "response is larger than 100 KiB",
                  100 * KiB}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller that takes its chunks itself: the transfer reads no further than one
// window ahead of it, other requests go on meanwhile, and a cancel ends the
// waiting transfer at once.
TEST(BodyWindow, holds_the_transfer_until_the_caller_takes_its_chunks_and_a_cancel_ends_it_while_waiting) {
  EndlessServer endless;
  LocalServer other(0, [](const ReceivedRequest&, const Send& send) {
    send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  HttpScope scope = scope_for({endless.server.port(), other.port()});
  Loop loop;
  const HttpLimits limits;
  HttpClient client(scope, loop.post(), {}, limits);
  Tally seen;
  auto request = get(endless.server.port(), "/v1/messages");
  request.caller_takes = true;
  ASSERT_TRUE(client.start(1, request, tally(seen)).ok());

  // The window fills, and stays full while nothing is taken.
  ASSERT_TRUE(loop.run_until([&] { return seen.bytes + 64 * KiB > limits.window; }));
  loop.run_until([] { return false; }, 500ms);
  EXPECT_LE(seen.bytes, limits.window);
  // What the kernel's socket buffers hold, and no more.
  EXPECT_LT(endless.sent, 32 * MiB);

  Tally second;
  ASSERT_TRUE(client.start(2, get(other.port(), "/"), tally(second)).ok());
  ASSERT_TRUE(loop.run_until([&] { return second.settled(); }));
  ASSERT_TRUE(second.end && second.end->ok());
  EXPECT_EQ(second.bytes, 2u);

  // Taking what came lets the next window through.
  const std::uint64_t first_window = seen.bytes;
  client.taken(1, first_window);
  ASSERT_TRUE(loop.run_until([&] { return seen.bytes > first_window + limits.window / 2; }));
  loop.run_until([] { return false; }, 200ms);
  EXPECT_LE(seen.bytes, first_window + limits.window);

  client.cancel(1);
  ASSERT_TRUE(loop.run_until([&] { return seen.settled(); }, 2s));
  ASSERT_FALSE(seen.end->ok());
  EXPECT_EQ(seen.end->error().message, kCancelledText);
  for (int i = 0; i < 100 && !endless.closed; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(endless.closed);
}

}  // namespace
}  // namespace pelmor::shell
