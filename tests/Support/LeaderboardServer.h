// The online leaderboard for a test: a Redis of its own (a free loopback port, no
// persistence) and the towerstack-leaderboard service on loopback with a verifier worker
// running this build's towerstack, both stopped by pid; plus a plain HTTP client of the
// service. Tests skip when redis-server is not installed (see Available).
#pragma once

#include "ClientRequests.h"
#include "Support/ChildProcess.h"
#include "Support/LoopbackPort.h"
#include "Support/TestApp.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

// Polls ten times a second (the service counts requests per client address).
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

struct HttpAnswer {
  int status = 0;
  std::string body;
};
using HttpResult = std::optional<HttpAnswer>;

// A blocking request to the service on loopback; a body makes it a POST. None when
// nothing answered.
inline HttpResult HttpRequest(int port, const std::string& path, const std::optional<std::string>& body,
                              const std::string& token = "") {
  CURL* c = curl_easy_init();
  HttpAnswer a;
  std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK && status == 0) return std::nullopt;
  a.status = static_cast<int>(status);
  return a;
}

class LeaderboardServer {
 public:
  static constexpr const char* kRedis = "/usr/bin/redis-server";
  static constexpr const char* kRedisCli = "/usr/bin/redis-cli";

  static bool Available() { return access(kRedis, X_OK) == 0 && access(kRedisCli, X_OK) == 0; }
  static constexpr const char* kMissing = "redis-server is not installed (scripts/setup installs it)";

  // `service` and `game`: the towerstack-leaderboard and towerstack programs of this build.
  LeaderboardServer(std::string service, std::string game) : _serviceProgram(std::move(service)), _game(std::move(game)) {}

  // Starts both; false (with a failure recorded) when one does not come up.
  bool Start(std::vector<std::string> serviceFlags = {}) {
    _redisPort = ClosedLoopbackPort();
    _redis = BackgroundProgram({kRedis, "--port", std::to_string(_redisPort), "--bind", "127.0.0.1", "--save", "",
                                "--appendonly", "no", "--dir", _dir.Path()},
                               _dir.File("redis.log"));
    if (!WaitFor([&] { return RedisUp(); }, 5)) {
      ADD_FAILURE() << "redis-server did not come up";
      return false;
    }
    return StartService(std::move(serviceFlags));
  }

  bool StartService(std::vector<std::string> extra = {}) {
    std::string portFile = _dir.File("port");
    std::filesystem::remove(portFile);
    std::vector<std::string> args = {_serviceProgram, "--listen", "127.0.0.1:0", "--redis",
                                     "127.0.0.1:" + std::to_string(_redisPort), "--port-file", portFile, "--game",
                                     _game};
    args.insert(args.end(), extra.begin(), extra.end());
    _service = BackgroundProgram(args, _dir.File("service.log"));
    if (!WaitFor([&] { return std::filesystem::exists(portFile) && std::filesystem::file_size(portFile) > 0; }, 10)) {
      ADD_FAILURE() << "the service did not come up: " << Log();
      return false;
    }
    std::ifstream(portFile) >> _port;
    return true;
  }
  void StopService() { _service.Stop(); }

  int Port() const { return _port; }
  int RedisPort() const { return _redisPort; }
  pid_t RedisPid() const { return _redis.Pid(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  const TempDir& Dir() const { return _dir; }

  std::string Log() const {
    std::ifstream in(_dir.File("service.log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // One command to the test's Redis (redis-cli, which comes with redis-server); its
  // output lines, or none when it failed.
  std::optional<std::vector<std::string>> Redis(std::vector<std::string> command) const {
    std::vector<std::string> args = {kRedisCli, "-h", "127.0.0.1", "-p", std::to_string(_redisPort)};
    args.insert(args.end(), command.begin(), command.end());
    ProgramResult r = RunProgram(args);
    if (r.ExitCode != 0 || r.Out.rfind("ERR", 0) == 0 || r.Out.rfind("(error)", 0) == 0) {
      ADD_FAILURE() << "redis-cli " << command.at(0) << ": " << r.Out;
      return std::nullopt;
    }
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < r.Out.size(); at = end + 1) {
      end = r.Out.find('\n', at);
      if (end == std::string::npos) end = r.Out.size();
      if (end > at) lines.push_back(r.Out.substr(at, end - at));
    }
    return lines;
  }

  // A guest account of this device secret, signed in; empty (with a failure) when refused.
  Leaderboard::GuestSession SignUp(const std::string& secret, const std::string& name) const {
    auto r = HttpRequest(_port, Leaderboard::kGuestPath, Leaderboard::GuestSignUpBody(secret, name));
    auto guest = r ? Leaderboard::ReadGuestAnswer(r->status, r->body) : std::nullopt;
    EXPECT_TRUE(guest) << (r ? r->body : "no answer");
    return guest.value_or(Leaderboard::GuestSession{});
  }

 private:
  bool RedisUp() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(_redisPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return up;
  }

  std::string _serviceProgram, _game;
  TempDir _dir;
  int _redisPort = 0;
  int _port = 0;
  BackgroundProgram _redis;
  BackgroundProgram _service;
};

}  // namespace Testing
