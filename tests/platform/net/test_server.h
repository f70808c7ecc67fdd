#pragma once
// A loopback HTTP server on an ephemeral port for the net tests.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace hf::test {

class TestServer {
 public:
  TestServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket already listens, so requests made before the accept loop starts just queue.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TestServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }

  httplib::Server& routes() { return server_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

  /// Sleeps up to `total`, waking early when the server shuts down so tests end promptly.
  void stall(std::chrono::milliseconds total) const {
    const auto until = std::chrono::steady_clock::now() + total;
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace hf::test
