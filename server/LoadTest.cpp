// towerstack-leaderboard-load: a bounded load on a running service. Signs in N guest
// accounts, then submits scores (with a replay) from several threads for at most R
// requests or S seconds while another thread reads the top 10; prints submissions per
// second and the top-10 latency percentiles as JSON. The service should run with its
// rate limits off (--submit-per-minute 0 --signin-per-minute 0 --read-per-minute 0).
#include "ClientRequests.h"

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

// Nearest-rank percentile. It takes a copy, so sorting leaves the caller's order alone, and gives
// 0 for an empty list. The 0.5 rounds to the closest index: with 200 values and p = 0.99, 197.01 +
// 0.5 truncates to index 197. The min keeps the index inside the list.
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
  // Arguments are read as name and value pairs, hence the step of two.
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
  // Without --replay the path is empty and fails to open, so this check covers a missing option as
  // well as an unreadable file.
  std::ifstream in(replayFile, std::ios::binary);
  if (!in) {
    std::cerr << "towerstack-leaderboard-load: --replay FILE is needed\n";
    return 2;
  }
  const std::string replay(std::istreambuf_iterator<char>(in), {});

  // Guests, signed in from the worker threads.
  std::vector<std::string> tokens(static_cast<size_t>(accounts));
  // A shared ticket counter: each increment hands an index to exactly one thread, so each slot of
  // tokens has a single writer and needs no lock. Every thread ends on its first ticket at or past
  // accounts.
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      httplib::Client c(host, port);
      // A different seed per thread keeps the threads from producing the same device secrets. The
      // seeds are fixed, so each thread's sequence repeats from run to run.
      std::mt19937_64 rng(static_cast<uint64_t>(t) * 7919 + 1);
      for (int i; (i = next++) < accounts;) {
        auto r = c.Post(Leaderboard::kGuestPath,
                        Leaderboard::GuestSignUpBody(Leaderboard::MakeDeviceSecret(rng), "load" + std::to_string(i)),
                        "application/json");
        // A failed request or an unusable answer leaves the slot empty, which the count below
        // treats as not signed in.
        if (auto guest = r ? Leaderboard::ReadGuestAnswer(r->status, r->body) : std::nullopt)
          tokens[static_cast<size_t>(i)] = guest->Token;
      }
    });
  // All sign-ins must finish before the tokens are counted and shared read-only by the submitting
  // threads.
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
      // The body is encoded once per thread, so the timed loop does not pay for Base64 on each
      // request.
      const std::string body = Leaderboard::ScoreBody(score, replay);
      // The deadline is tested first, so a late thread draws no ticket. The tickets cap the
      // requests of all threads together at maxRequests.
      for (int i; Clock::now() < deadline && (i = sent++) < maxRequests;) {
        // Accounts take turns: with 1000 of them, request 1000 uses token 0 again.
        const std::string& token = tokens[static_cast<size_t>(i) % tokens.size()];
        auto r = c.Post(Leaderboard::ScoresPath(board).c_str(), {{"Authorization", "Bearer " + token}}, body,
                        "application/json");
        (r && r->status == 202 ? accepted : refused)++;
      }
    });
  // Only the reader thread appends here, and main looks at it after reader.join(), so it needs no
  // lock.
  std::vector<double> topMs;
  std::thread reader([&] {
    httplib::Client c(host, port);
    while (!done) {
      auto t0 = Clock::now();
      auto r = c.Get(("/v1/boards/" + board + "/top").c_str());
      // Only reads answered with 200 count towards the latency figures.
      if (r && r->status == 200) topMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  });
  for (auto& th : pool) th.join();
  // Taken before the reader is told to stop, so its last request does not lengthen the time that
  // the submission rate is divided by.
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
