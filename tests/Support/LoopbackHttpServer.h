// An HTTP server on 127.0.0.1 with an ephemeral port, for tests that download. Register
// routes on Server() first, then Start(); the server runs on its own thread and stops
// when this object goes. Header-only so that only the suites that need it link the
// HTTP library (see tests/CMakeLists.txt).
#pragma once

#include "Support/LoopbackPort.h"
#include "Support/TestApp.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace Testing {

class LoopbackHttpServer {
 public:
  // One request per connection: a client's kept-alive connection would hold up Stop.
  LoopbackHttpServer() { _server.set_keep_alive_max_count(1); }
  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& Server() { return _server; }

  void Start() {
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("test HTTP server could not bind 127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 2000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!_thread.joinable()) return;
    _server.stop();
    _thread.join();
  }

  int Port() const { return _port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
};

// Steps frames (sleeping a little between them, so that the network and the server
// thread get time) until `done`, or false after `seconds` of wall time.
inline bool StepUntilReal(TestApp& app, const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    app.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

}  // namespace Testing
