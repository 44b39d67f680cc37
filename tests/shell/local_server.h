#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests: every
// connection is counted, its request recorded, and answered by the test's
// handler on the server's thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelmor::testing {

struct ReceivedRequest {
  std::string head;  // request line and headers
  std::string body;
};

class LocalServer {
 public:
  // The handler writes the whole response with send(); returning closes the
  // connection.
  using Send = std::function<bool(const std::string&)>;
  using Handler = std::function<void(const ReceivedRequest&, const Send& send)>;

  // port 0 takes any free port; port() tells which.
  LocalServer(int port, Handler handler);
  ~LocalServer();

  int port() const { return port_; }
  int connections() const { return connections_; }
  std::vector<ReceivedRequest> requests() const;

 private:
  void serve();

  int fd_ = -1;
  int port_ = 0;
  Handler handler_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

}  // namespace pelmor::testing
