// Test helper for the smoke test: answers one request on 127.0.0.1:8791 with two
// server-sent events 300 ms apart, then exits (or after 60 s without a request).
#include <chrono>
#include <thread>

#include "local_server.h"

int main() {
  using namespace std::chrono_literals;
  std::atomic<bool> served{false};
  pelmor::testing::LocalServer server(8791, [&](const pelmor::testing::ReceivedRequest&, const auto& send) {
    send("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
    send("data: one\n\n");
    std::this_thread::sleep_for(300ms);
    send("data: two\n\n");
    served = true;
  });
  for (int i = 0; i < 600 && !served; ++i) std::this_thread::sleep_for(100ms);
  std::this_thread::sleep_for(200ms);
  return served ? 0 : 1;
}
