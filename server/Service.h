// The leaderboard service: guest accounts, sessions, boards and replay-verified scores,
// every piece of state in Redis (keys below), so any number of these processes can serve
// behind a load balancer and any number of verifier workers can share the queue.
//
// Keys (the board's part in braces, a hash tag for Redis Cluster):
//   device:{sha256(secret)}       the account of a device secret        (string: union id)
//   user:{unionId}                 the account                           (hash: name, created)
//   session:{sha256(token)}        a signed-in session, with an expiry   (string: union id)
//   lb:{board}:scores              the board, best verified score each   (sorted set, ZADD GT)
//   lb:{board}:pending             scores under verification             (hash: union id -> "id score")
//   verify:queue                   submissions waiting for a verifier    (stream, group "verifiers")
//   lb:{board}:inputs:{sha256}     who sent these inputs first           (string: "union-id submission-id")
//   submission:{id}                a submission's state for its owner    (hash, expires after a day)
//   rate:{what}:{who}              request counters per minute           (INCR + EXPIRE NX)
// Only hashes of device secrets and session tokens are stored.
//
// A submitted replay must name the submitting account (the verifier checks that the name
// is the one the run was played under). Its inputs (GameLogic::ReplayInputs: frame times
// and drops, not the account or seed) are claimed for that account with SET NX: the same
// inputs from another account are refused, a resend from the same one is answered with the
// earlier submission. The claim of a rejected replay is given up; an accepted one is kept.
//
// A board's sorted-set score packs the rooms and when they were reached:
// rooms * 2^36 + (2^36 - 1 - tenths of a second since 2025-01-01), so a higher score
// wins and of equal scores the earlier one; every value is an exact double.
#pragma once

#include "Redis.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace Leaderboard {

struct ServiceOptions {
  Endpoint Listen{"127.0.0.1", 8787};
  Endpoint RedisAt{"127.0.0.1", 6379};
  std::string RedisPassword;  // from the environment, never the command line
  std::vector<std::string> Boards{"towerstackonce0001"};
  std::string CertFile, KeyFile;  // both set: HTTPS
  bool Serve = true;              // answer HTTP (false: a verifier-only process)
  int Workers = 1;                // verifier threads in this process
  std::string GameProgram;        // the towerstack binary that verifies replays
  int VerifyCpuSeconds = 20;
  int VerifyWallSeconds = 40;
  int VerifyMemoryMb = 1024;  // 0: no limit (sanitizer builds need the address space)
  int SessionSeconds = 7 * 24 * 3600;
  int SubmitPerMinute = 12;    // per account
  int SignInPerMinute = 30;    // per client address
  int ReadPerMinute = 1200;    // per client address
  int MaxScore = 100000;
  size_t MaxQueue = 100000;    // submissions waiting; more are refused with 503
  size_t MaxBodyBytes = 1 << 20;
  int HttpThreads = 16;
};

// Verifies one replay in a child process: towerstack --verify-replay FILE, with CPU,
// address-space and wall-clock limits; no shell.
struct VerifyRun {
  enum class Status { Verified, Rejected, Failed };  // Failed: the verifier itself broke
  Status State = Status::Failed;
  int Rooms = 0;
  std::string Account;  // the account the verified replay names
  std::string Reason;
  double CpuMs = 0;
};
VerifyRun RunVerifier(const ServiceOptions& options, const std::string& replay);

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();

  // Starts the verifier threads and, when serving, listens; false (logged) when the
  // address cannot be bound. Blocks in Run until Stop.
  bool Bind();
  void Run();
  void Stop();
  int BoundPort() const { return _port; }

 private:
  void Routes();
  void WorkerLoop(int index);
  bool ProcessEntry(Redis& redis, const RedisReply& entry);

  ServiceOptions _options;
  std::unique_ptr<httplib::Server> _http;
  std::vector<std::thread> _workers;
  std::atomic<bool> _running{true};
  int _port = 0;
};

// Display names: control characters removed, trimmed, at most 24 characters of valid
// UTF-8 (invalid bytes dropped); empty stays empty.
std::string CleanDisplayName(const std::string& text);

}  // namespace Leaderboard
