// towerstack-leaderboard-load: a bounded load on a running service. Signs in N guest
// accounts, then submits scores (with a replay) from several threads for at most R
// requests or S seconds while another thread reads the top 10; prints submissions per
// second and the top-10 latency percentiles as JSON. The service should run with its
// rate limits off (--submit-per-minute 0 --signin-per-minute 0 --read-per-minute 0).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string Base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
    out += t[(n >> 18) & 63];
    out += t[(n >> 12) & 63];
    out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? t[n & 63] : '=';
  }
  return out;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", replayFile, board = "towerstackonce0001";
  int port = 8787, accounts = 1000, threads = 8, maxRequests = 20000, score = 1;
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--port") port = std::stoi(v);
    else if (a == "--accounts") accounts = std::stoi(v);
    else if (a == "--threads") threads = std::stoi(v);
    else if (a == "--requests") maxRequests = std::stoi(v);
    else if (a == "--seconds") seconds = std::stod(v);
    else if (a == "--replay") replayFile = v;
    else if (a == "--score") score = std::stoi(v);
    else {
      std::cerr << "usage: towerstack-leaderboard-load --port P --replay FILE --score N [--accounts N] [--threads N]"
                   " [--requests N] [--seconds S]\n";
      return 2;
    }
  }
  std::ifstream in(replayFile, std::ios::binary);
  if (!in) {
    std::cerr << "towerstack-leaderboard-load: --replay FILE is needed\n";
    return 2;
  }
  const std::string replay = Base64(std::string(std::istreambuf_iterator<char>(in), {}));

  // Guests, signed in from the worker threads.
  std::vector<std::string> tokens(static_cast<size_t>(accounts));
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      httplib::Client c(host, port);
      std::mt19937_64 rng(static_cast<uint64_t>(t) * 7919 + 1);
      for (int i; (i = next++) < accounts;) {
        char secret[65];
        for (int k = 0; k < 64; ++k) secret[k] = "0123456789abcdef"[rng() & 15];
        secret[64] = 0;
        auto r = c.Post("/v1/guest", json{{"deviceSecret", secret}, {"name", "load" + std::to_string(i)}}.dump(),
                        "application/json");
        if (r && r->status == 200) tokens[static_cast<size_t>(i)] = json::parse(r->body)["token"];
      }
    });
  for (auto& th : pool) th.join();
  pool.clear();
  const size_t signedIn = static_cast<size_t>(std::count_if(tokens.begin(), tokens.end(), [](auto& s) { return !s.empty(); }));

  std::atomic<int> sent{0}, accepted{0}, refused{0};
  std::atomic<bool> done{false};
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      httplib::Client c(host, port);
      const std::string body = json{{"score", score}, {"replay", replay}}.dump();
      for (int i; Clock::now() < deadline && (i = sent++) < maxRequests;) {
        const std::string& token = tokens[static_cast<size_t>(i) % tokens.size()];
        auto r = c.Post(("/v1/boards/" + board + "/scores").c_str(), {{"Authorization", "Bearer " + token}}, body,
                        "application/json");
        (r && r->status == 202 ? accepted : refused)++;
      }
    });
  std::vector<double> topMs;
  std::thread reader([&] {
    httplib::Client c(host, port);
    while (!done) {
      auto t0 = Clock::now();
      auto r = c.Get(("/v1/boards/" + board + "/top").c_str());
      if (r && r->status == 200) topMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  });
  for (auto& th : pool) th.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  reader.join();
  json out = {{"accounts", signedIn},
              {"threads", threads},
              {"submissions", accepted.load()},
              {"refused", refused.load()},
              {"seconds", elapsed},
              {"submissions_per_s", accepted / elapsed},
              {"top10_reads", topMs.size()},
              {"top10_ms_p50", Percentile(topMs, 0.5)},
              {"top10_ms_p99", Percentile(topMs, 0.99)}};
  std::cout << out.dump() << std::endl;
  return 0;
}
