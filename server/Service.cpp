/*
 * Runs an HTTP leaderboard whose scores count only after a separate program has replayed the run.
 * Request threads check a submission, claim its inputs in Redis, append it to a stream and answer
 * at once. Worker threads read that stream, run the verifier on the replay, and write the verdict
 * and any new best score back. Both sides share nothing but Redis and the options, so they can run
 * in different processes. Bind starts the workers and takes the port, Run then blocks, and Stop
 * ends both.
 */
#include "Service.h"

#include "GameLogic/Replay/Replay.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

namespace Leaderboard {

using json = nlohmann::json;

namespace {

// A sorted-set score is a double, exact for whole numbers up to 2^53. With 36 bits for the time,
// 17 are left for rooms, so ranking is exact up to 131071 rooms.
constexpr double kTimeSlots = 68719476736.0;  // 2^36
constexpr long long kEpoch = 1735689600;      // 2025-01-01 00:00:00 UTC
constexpr const char* kQueue = "verify:queue";
constexpr const char* kGroup = "verifiers";
// Idle time counts from the last delivery, so Redis cannot tell a slow worker from a dead one.
// Keep this above the longest time a live worker may spend on an entry.
constexpr int kClaimIdleMs = 120000;  // an entry a crashed worker held this long is taken over

// Request threads and workers log at the same time; the lock keeps each line whole.
std::mutex gLogMutex;
void Log(const char* level, const std::string& text) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::cerr << "towerstack-leaderboard " << level << ": " << text << std::endl;
}

std::string Hex(const unsigned char* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

// Gives 64 lowercase digits. Session tokens and device secrets pass through here before they
// become key names, so Redis holds only their hashes.
std::string Sha256Hex(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
  return Hex(md, len);
}

// The text is twice as long as the byte count: 12 bytes give the 24 digits that the submissions
// route matches, 32 bytes the 64 that Authenticate demands. Throws rather than return predictable
// bytes.
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
  return Hex(b.data(), bytes);
}

// Uppercase digits fail, as Hex writes lowercase and a differently written secret would hash to
// another key.
bool IsHex(const std::string& s, size_t len) {
  if (s.size() != len) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Strict decoder: no line breaks, no missing padding. "TWE=" has the values 19, 22, 4 and one pad,
// so n is 0x4D6100 and the bytes 4D 61 ("Ma") come out. Empty input succeeds with empty output,
// which the caller has to refuse itself; after a false return, out may hold a partial result.
bool DecodeBase64(const std::string& in, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (in.size() % 4) return false;
  out.clear();
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = in[i + k];
      // Padding is accepted only in the last two places of the last group. Once one '=' is seen,
      // any other character after it fails, so "TQ=A" is refused.
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad || (v[k] = value(c)) < 0) {
        return false;
      }
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>(n >> 8));
    if (pad < 1) out.push_back(static_cast<char>(n));
  }
  return true;
}

// One Redis connection per thread, made again after a failure.
Redis& ThreadRedis(const ServiceOptions& o) {
  thread_local std::unique_ptr<Redis> redis;
  if (!redis || redis->Broken()) {
    // The old connection is dropped first. If the constructor then throws, the pointer stays null
    // and the thread's next call tries again.
    redis.reset();
    redis = std::make_unique<Redis>(o.RedisAt, o.RedisPassword, 2000);
  }
  return *redis;
}

// Tenths of a second since the epoch, from Redis's clock (one clock for every process).
long long NowTenths(Redis& r) {
  RedisReply t = Expect(r.Command({"TIME"}));
  if (t.Elements.size() != 2) throw RedisError("Redis TIME gave no time");
  long long sec = std::stoll(t.Elements[0].Str), usec = std::stoll(t.Elements[1].Str);
  // 5.25 seconds after the epoch gives 5 * 10 + 250000 / 100000 = 52; the rest of the tenth is cut
  // off.
  return (sec - kEpoch) * 10 + usec / 100000;
}

// Puts rooms and time in one number that sorts by rooms first and, among equals, by the earlier
// time, because the time is subtracted. 5 rooms at tenth 100 give 5 * 2^36 + 2^36 - 1 - 100 =
// 412316860315. Needs tenths from 0 to 2^36 - 1, or the time would spill into the rooms.
double Pack(long long rooms, long long tenths) {
  return static_cast<double>(rooms) * kTimeSlots + (kTimeSlots - 1 - static_cast<double>(tenths));
}
// Undoes Pack for the rooms alone: 412316860315 / 2^36 is just under 6, so the floor gives 5.
long long Rooms(double packed) { return static_cast<long long>(std::floor(packed / kTimeSlots)); }

// The braces are a Redis Cluster hash tag: the keys of one board land in the same slot.
std::string ScoresKey(const std::string& board) { return "lb:{" + board + "}:scores"; }
std::string PendingKey(const std::string& board) { return "lb:{" + board + "}:pending"; }
std::string InputsKey(const std::string& board, const std::string& fingerprint) {
  return "lb:{" + board + "}:inputs:" + fingerprint;
}

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}
void Fail(httplib::Response& res, int status, const std::string& error, const std::string& message) {
  Reply(res, status, {{"error", error}, {"message", message}});
}

// Counts a request; false when `who` made more than `limit` this minute.
bool Allow(Redis& r, const std::string& what, const std::string& who, int limit) {
  // A limit of zero or less switches the check off, and nothing is counted.
  if (limit <= 0) return true;
  std::string key = "rate:" + what + ":" + who;
  // NX sets the expiry only when the key has none, so the minute starts at the first request and
  // later ones do not prolong it. With a limit of 3, the fourth INCR returns 4 and the request is
  // refused.
  auto replies = r.Pipeline({{"INCR", key}, {"EXPIRE", key, "60", "NX"}});
  return Expect(replies[0]).Integer <= limit;
}

// The signed-in account of the request, or empty.
std::string Authenticate(Redis& r, const httplib::Request& req) {
  std::string h = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (h.rfind(prefix, 0) != 0) return {};
  std::string token = h.substr(prefix.size());
  if (!IsHex(token, 64)) return {};
  RedisReply u = Expect(r.Command({"GET", "session:" + Sha256Hex(token)}));
  return u.Type == RedisReply::Kind::String ? u.Str : std::string();
}

// When this returns nothing, the 400 answer is already in res and the handler must simply return.
std::optional<json> Body(const httplib::Request& req, httplib::Response& res) {
  try {
    json j = json::parse(req.body);
    if (j.is_object()) return j;
  } catch (const json::exception&) {
  }
  Fail(res, 400, "bad_request", "the body must be a JSON object");
  return std::nullopt;
}

}  // namespace

// Keeps at most 24 code points of valid UTF-8. Validity matters beyond looks: json's dump throws
// on broken UTF-8, so a bad stored name would break the answers that carry it. May return an empty
// string, for which the sign-in makes up a name.
std::string CleanDisplayName(const std::string& text) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size() && chars < 24;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead. Such a byte is skipped alone, so the text after it still gets its chance.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
      ++i;
      continue;
    }
    // The mask leaves the payload bits of the lead byte. For C3 A9 the length is 2, C3 & 1F is 3,
    // and 3 << 6 | 29 (hex) gives U+00E9.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Smallest code point allowed per length, indexed by len. It refuses overlong forms: C0 AF
    // would decode to 2F, below the 80 (hex) that two bytes must reach.
    const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      ++i;
      continue;
    }
    // Besides control characters this drops line separators and the bidirectional marks, which
    // could reorder the text shown around a name. Dropped characters do not count towards the 24.
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
                   (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
    if (!control) {
      out.append(text, i, len);
      ++chars;
    }
    i += len;
  }
  // Trimming comes after the cut, so leading spaces use up part of the 24. A name of spaces alone
  // becomes empty.
  size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

// Hands the replay to the game program as a temporary file and reads one line of JSON from its
// stdout, under CPU, memory and wall-clock limits. Problems on this side set only Reason and leave
// State at its default; a verdict or an exceeded time limit sets State. Each path that created the
// file also unlinks it.
VerifyRun RunVerifier(const ServiceOptions& o, const std::string& replay) {
  VerifyRun run;
  // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/towerstack-replay-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    run.Reason = "no temporary file for the replay";
    return run;
  }
  // A short write, as on a full disk, counts as failure; a truncated replay would otherwise be
  // judged as if the player had sent it.
  bool written = ::write(fd, replay.data(), replay.size()) == static_cast<ssize_t>(replay.size());
  ::close(fd);
  if (!written) {
    unlink(path);
    run.Reason = "the replay could not be written for the verifier";
    return run;
  }
  int out[2];
  // Close-on-exec keeps verifiers started by other workers from inheriting this pipe. One that
  // held the write end would delay the end of file here until it exited too. The copy dup2 makes
  // on stdout loses the flag and survives exec.
  if (pipe2(out, O_CLOEXEC) != 0) {
    unlink(path);
    run.Reason = "no pipe for the verifier";
    return run;
  }
  // Everything the child needs is made before fork: it only calls async-signal-safe functions.
  std::string flag = "--verify-replay";
  std::vector<char*> argv = {const_cast<char*>(o.GameProgram.c_str()), flag.data(), path, nullptr};
  // At the soft limit the kernel sends SIGXCPU; a child that survives it gets SIGKILL one second
  // later at the hard limit. Both signals are read as a timeout below.
  rlimit cpu{static_cast<rlim_t>(o.VerifyCpuSeconds), static_cast<rlim_t>(o.VerifyCpuSeconds + 1)};
  // Megabytes to bytes: 512 << 20 is 536870912.
  rlim_t bytes = static_cast<rlim_t>(o.VerifyMemoryMb) << 20;
  rlimit mem{bytes, bytes};
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    setrlimit(RLIMIT_CPU, &cpu);
    if (o.VerifyMemoryMb > 0) setrlimit(RLIMIT_AS, &mem);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the parent's exit handlers and buffered output,
    // and 127 is the code recognised further down as a program that could not be run.
    _exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    unlink(path);
    run.Reason = "the verifier could not be started";
    return run;
  }
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.VerifyWallSeconds);
  bool timedOut = false;
  while (true) {
    // The time left is worked out anew on each pass, so a child that trickles output cannot
    // stretch the deadline.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // A poll that timed out or was interrupted by a signal goes back to the deadline check, which
    // decides whether to stop.
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    // End of file comes when the child's copies of the write end are closed, which works only
    // because the parent has closed its own.
    if (n <= 0) break;
    // Output beyond about 64 KiB is still read but thrown away; if reading stopped, the child
    // would block on a full pipe.
    if (text.size() < 65536) text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child, also after a kill. It must come before the second getrusage, as
  // RUSAGE_CHILDREN counts only children that have been waited for.
  waitpid(pid, &status, 0);
  unlink(path);
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  // Children of other worker threads may be counted too; a figure, not a limit.
  run.CpuMs = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);

  // Running out of time is a verdict on the replay, not a failure of the worker, so the entry is
  // finished instead of being tried again.
  if (timedOut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
    run.State = VerifyRun::Status::Rejected;
    run.Reason = "the replay took longer to verify than allowed";
    return run;
  }
  // Only the first line counts. Without a newline nl is npos and substr takes the whole text;
  // empty output fails to parse and ends in the catch.
  size_t nl = text.find('\n');
  try {
    json j = json::parse(text.substr(0, nl));
    std::string result = j.value("result", "");
    if (result == "verified") {
      run.State = VerifyRun::Status::Verified;
      run.Rooms = j.value("rooms", 0);
      run.Account = j.value("account", "");
    } else if (result == "rejected" || result == "refused") {
      run.State = VerifyRun::Status::Rejected;
      run.Reason = j.value("reason", result);
    } else {
      run.Reason = "the verifier gave no result";
    }
  } catch (const json::exception&) {
    run.Reason = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "the verifier program could not be run"
                                                                  : "the verifier gave no result";
  }
  return run;
}

Service::Service(ServiceOptions options) : _options(std::move(options)) {
  if (!_options.CertFile.empty())
    _http = std::make_unique<httplib::SSLServer>(_options.CertFile.c_str(), _options.KeyFile.c_str());
  else
    _http = std::make_unique<httplib::Server>();
  const int threads = std::max(1, _options.HttpThreads);
  // The server calls this factory when it starts listening and owns the pool it gets. The count is
  // captured by value because the constructor will have returned by then.
  _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  _http->set_payload_max_length(_options.MaxBodyBytes);
  Routes();
}

Service::~Service() { Stop(); }

// Registers the handlers, which run later on the server's threads. Each goes through guard, so a
// handler can throw freely and always gets a working connection of its own thread.
void Service::Routes() {
  // The handlers outlive this function. Capturing o by reference is still valid, since it refers
  // to the member and not to a local; knownBoard is a local and has to be captured by value.
  const ServiceOptions& o = _options;
  auto guard = [this](auto handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      try {
        Redis& r = ThreadRedis(_options);
        // This limit is per address and covers each route, the POST ones and the health check
        // included. The sign-in and submit limits come on top.
        if (!Allow(r, "read", req.remote_addr, _options.ReadPerMinute))
          return Fail(res, 429, "rate_limited", "too many requests; try again in a minute");
        handler(r, req, res);
      } catch (const RedisError& e) {
        // RedisError is itself a std::exception, so this catch must stay ahead of the general one,
        // or a lost store would be answered with 500 instead of 503.
        Log("warning", e.what());
        Fail(res, 503, "unavailable", "the leaderboard store is unavailable");
      } catch (const std::exception& e) {
        Log("error", e.what());
        Fail(res, 500, "internal", "internal error");
      }
    };
  };
  auto knownBoard = [&o](const std::string& board) {
    return std::find(o.Boards.begin(), o.Boards.end(), board) != o.Boards.end();
  };

  _http->Get("/healthz", guard([](Redis& r, const httplib::Request&, httplib::Response& res) {
               Expect(r.Command({"PING"}));
               Reply(res, 200, {{"ok", true}});
             }));

  // Guest sign-in: the device secret names the account; a new one is made on first use.
  _http->Post("/v1/guest", guard([&o](Redis& r, const httplib::Request& req, httplib::Response& res) {
                if (!Allow(r, "signin", req.remote_addr, o.SignInPerMinute))
                  return Fail(res, 429, "rate_limited", "too many sign-ins; try again in a minute");
                auto body = Body(req, res);
                if (!body) return;
                std::string secret = body->value("deviceSecret", "");
                if (!IsHex(secret, 64)) return Fail(res, 400, "bad_request", "deviceSecret must be 64 hex digits");
                std::string name = CleanDisplayName(body->value("name", ""));
                std::string deviceKey = "device:" + Sha256Hex(secret);
                std::string unionId = RandomHex(16);
                // NX lets just one of two simultaneous first sign-ins create the account. The
                // other gets nil, throws away its own id and reads the winner's.
                RedisReply set = Expect(r.Command({"SET", deviceKey, unionId, "NX"}));
                if (set.IsNil()) unionId = Expect(r.Command({"GET", deviceKey})).Str;
                if (name.empty()) name = "玩家" + unionId.substr(0, 6);
                std::string token = RandomHex(32);
                // HSETNX keeps the creation time of the first sign-in, while the name is written
                // at each one. The plain token goes only to the client.
                auto replies = r.Pipeline({{"HSETNX", "user:" + unionId, "created", std::to_string(time(nullptr))},
                                           {"HSET", "user:" + unionId, "name", name},
                                           {"SET", "session:" + Sha256Hex(token), unionId, "EX",
                                            std::to_string(o.SessionSeconds)}});
                for (auto& rep : replies) Expect(rep);
                Reply(res, 200,
                      {{"unionId", unionId}, {"name", name}, {"token", token}, {"expiresIn", o.SessionSeconds}});
              }));

  _http->Get("/v1/me", guard([](Redis& r, const httplib::Request& req, httplib::Response& res) {
               std::string user = Authenticate(r, req);
               if (user.empty()) return Fail(res, 401, "unauthorized", "sign in first");
               RedisReply name = Expect(r.Command({"HGET", "user:" + user, "name"}));
               Reply(res, 200, {{"unionId", user}, {"name", name.Str}});
             }));

  _http->Post(R"(/v1/boards/([a-z0-9]{18})/scores)",
              guard([&o, knownBoard](Redis& r, const httplib::Request& req, httplib::Response& res) {
                std::string board = req.matches[1];
                if (!knownBoard(board)) return Fail(res, 404, "no_board", "no such leaderboard");
                std::string user = Authenticate(r, req);
                if (user.empty()) return Fail(res, 401, "unauthorized", "sign in first");
                // Counted per account, so changing the address does not reset it.
                if (!Allow(r, "submit", user, o.SubmitPerMinute))
                  return Fail(res, 429, "rate_limited", "too many submissions; try again in a minute");
                auto body = Body(req, res);
                if (!body) return;
                // On a missing key, operator[] inserts null, which fails the integer test below. A
                // float such as 5.0 fails it too.
                const json& score = (*body)["score"];
                if (!score.is_number_integer() || score.get<long long>() < 1 || score.get<long long>() > o.MaxScore)
                  return Fail(res, 400, "bad_score", "score must be a whole number from 1 to " + std::to_string(o.MaxScore));
                std::string replay;
                if (!body->contains("replay") || !(*body)["replay"].is_string() ||
                    !DecodeBase64((*body)["replay"].get<std::string>(), replay) || replay.empty())
                  return Fail(res, 400, "bad_replay", "a score needs its run's replay (base64)");
                GameLogic::Replay decoded;
                try {
                  decoded = GameLogic::DecodeReplay(replay);
                } catch (const GameLogic::ReplayError& e) {
                  return Fail(res, 400, "bad_replay", std::string("the replay cannot be read: ") + e.what());
                }
                if (decoded.Account != user)
                  return Fail(res, 403, "wrong_account", "the replay was played by another account");
                // Checked before the inputs are claimed, so a refused submission leaves no claim
                // behind. XLEN counts unfinished work because ProcessEntry deletes entries it has
                // judged. Parallel requests can pass together, so the limit is approximate.
                if (Expect(r.Command({"XLEN", kQueue})).Integer >= static_cast<long long>(o.MaxQueue))
                  return Fail(res, 503, "busy", "too many scores are waiting for verification; try again later");
                const long long rooms = score.get<long long>();
                std::string id = RandomHex(12);
                // The same inputs count once, for the first account that sent them; the same
                // account's resend (the outbox's) is answered with the earlier submission.
                const std::string inputs = InputsKey(board, Sha256Hex(GameLogic::ReplayInputs(decoded)));
                // One atomic step claims the inputs or returns the existing claim; nil means this
                // submission now holds them. The value is the account, a space and the submission
                // id, and neither part contains a space.
                RedisReply claim = Expect(r.Command({"SET", inputs, user + " " + id, "NX", "GET"}));
                if (claim.Type == RedisReply::Kind::String) {
                  const std::string owner = claim.Str.substr(0, claim.Str.find(' '));
                  if (owner != user)
                    return Fail(res, 409, "replay_taken", "replay already submitted by another player");
                  const std::string earlier = claim.Str.substr(claim.Str.find(' ') + 1);
                  RedisReply h = Expect(r.Command({"HMGET", "submission:" + earlier, "status", "score"}));
                  const std::string status = h.Elements.size() == 2 ? h.Elements[0].Str : "";
                  // A resend is answered from the earlier submission only if that is still pending
                  // or verified with the same score. A rejected one, or another score, is queued
                  // anew. A non-empty status also proves that there are two elements, which makes
                  // reading the second one valid.
                  if ((status == "pending" || status == "verified") && h.Elements[1].Str == std::to_string(rooms)) {
                    json answer = {{"submission", earlier}, {"status", status}, {"score", rooms}, {"resent", true}};
                    RedisReply best = Expect(r.Command({"ZSCORE", ScoresKey(board), user}));
                    if (best.Type == RedisReply::Kind::String) answer["best"] = Rooms(std::stod(best.Str));
                    return Reply(res, status == "verified" ? 200 : 202, answer);
                  }
                  // The earlier one is gone (expired, or never queued): this one takes its place.
                  Expect(r.Command({"SET", inputs, user + " " + id}));
                }
                // Taken on acceptance and carried in the entry, so a tie goes to whoever submitted
                // first, however long verification waits.
                const long long at = NowTenths(r);
                // The replies are used by position: index 4 is the ZSCORE, so a command added
                // before it shifts that index. The pending hash has one field per account, so a
                // newer submission overwrites the older mark. The entry carries the claim key so
                // that the worker can release it.
                auto replies = r.Pipeline(
                    {{"XADD", kQueue, "*", "id", id, "board", board, "user", user, "score", std::to_string(rooms), "at",
                      std::to_string(at), "inputs", inputs, "replay", replay},
                     {"HSET", PendingKey(board), user, id + " " + std::to_string(rooms)},
                     {"HSET", "submission:" + id, "user", user, "board", board, "score", std::to_string(rooms), "status",
                      "pending"},
                     {"EXPIRE", "submission:" + id, "86400"},
                     {"ZSCORE", ScoresKey(board), user}});
                for (auto& rep : replies) Expect(rep);
                json answer = {{"submission", id}, {"status", "pending"}, {"score", rooms}};
                if (replies[4].Type == RedisReply::Kind::String) answer["best"] = Rooms(std::stod(replies[4].Str));
                Reply(res, 202, answer);
              }));

  _http->Get(R"(/v1/submissions/([0-9a-f]{24}))", guard([](Redis& r, const httplib::Request& req, httplib::Response& res) {
               std::string user = Authenticate(r, req);
               if (user.empty()) return Fail(res, 401, "unauthorized", "sign in first");
               RedisReply h = Expect(r.Command({"HGETALL", "submission:" + std::string(req.matches[1])}));
               json j = json::object();
               // HGETALL answers with a flat list of field, value, field, value. The values stay
               // strings in the answer, the score included.
               for (size_t i = 0; i + 1 < h.Elements.size(); i += 2) j[h.Elements[i].Str] = h.Elements[i + 1].Str;
               // An expired submission gives an empty object and so no user. Someone else's gets
               // the same 404, which does not reveal that it exists.
               if (j.value("user", "") != user) return Fail(res, 404, "no_submission", "no such submission");
               j.erase("user");
               Reply(res, 200, j);
             }));

  _http->Get(R"(/v1/boards/([a-z0-9]{18})/me)",
             guard([knownBoard](Redis& r, const httplib::Request& req, httplib::Response& res) {
               std::string board = req.matches[1];
               if (!knownBoard(board)) return Fail(res, 404, "no_board", "no such leaderboard");
               std::string user = Authenticate(r, req);
               if (user.empty()) return Fail(res, 401, "unauthorized", "sign in first");
               auto replies = r.Pipeline({{"ZSCORE", ScoresKey(board), user},
                                          {"ZREVRANK", ScoresKey(board), user},
                                          {"HGET", PendingKey(board), user}});
               for (auto& rep : replies) Expect(rep);
               json j = json::object();
               if (replies[0].Type == RedisReply::Kind::String) {
                 j["score"] = Rooms(std::stod(replies[0].Str));
                 // ZREVRANK counts from 0 at the highest score, so the leader's 0 becomes rank 1.
                 j["rank"] = replies[1].Integer + 1;
               }
               if (replies[2].Type == RedisReply::Kind::String) {
                 // The mark is the submission id, a space and the rooms: for "<id> 42" the answer
                 // shows 42.
                 size_t sp = replies[2].Str.find(' ');
                 if (sp != std::string::npos) j["pending"] = std::stoll(replies[2].Str.substr(sp + 1));
               }
               Reply(res, 200, j);
             }));

  _http->Get(R"(/v1/boards/([a-z0-9]{18})/top)",
             guard([knownBoard](Redis& r, const httplib::Request& req, httplib::Response& res) {
               std::string board = req.matches[1];
               if (!knownBoard(board)) return Fail(res, 404, "no_board", "no such leaderboard");
               int n = 10;
               if (req.has_param("n")) {
                 try {
                   // 500 becomes 100 and -3 becomes 1. Text without a leading number, or a number
                   // too large for int, throws and gets the 400.
                   n = std::clamp(std::stoi(req.get_param_value("n")), 1, 100);
                 } catch (const std::exception&) {
                   return Fail(res, 400, "bad_request", "n must be a number from 1 to 100");
                 }
               }
               // The end index is inclusive, so n = 10 asks for 0 to 9.
               RedisReply top = Expect(r.Command({"ZREVRANGE", ScoresKey(board), "0", std::to_string(n - 1), "WITHSCORES"}));
               std::vector<std::vector<std::string>> names;
               for (size_t i = 0; i + 1 < top.Elements.size(); i += 2)
                 names.push_back({"HGET", "user:" + top.Elements[i].Str, "name"});
               std::vector<RedisReply> named = names.empty() ? std::vector<RedisReply>{} : r.Pipeline(names);
               json rows = json::array();
               // Members and scores alternate, so entry i belongs to name i / 2, and i = 2 is rank
               // 2. The names must stay in the order in which they were asked for.
               for (size_t i = 0; i + 1 < top.Elements.size(); i += 2)
                 rows.push_back({{"rank", i / 2 + 1},
                                 {"unionId", top.Elements[i].Str},
                                 {"name", named[i / 2].Str},
                                 {"score", Rooms(std::stod(top.Elements[i + 1].Str))}});
               Reply(res, 200, {{"board", board}, {"rows", rows}});
             }));
}

// Judges one stream entry and records the result. False means that the verifier itself failed and
// the entry stays with the group for a later claim.
bool Service::ProcessEntry(Redis& redis, const RedisReply& entry) {
  if (entry.Elements.size() != 2) return true;
  const std::string& streamId = entry.Elements[0].Str;
  std::map<std::string, std::string> f;
  const auto& fields = entry.Elements[1].Elements;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) f[fields[i].Str] = fields[i + 1].Str;
  const std::string id = f["id"], board = f["board"], user = f["user"];
  long long score = 0, at = 0;
  try {
    score = std::stoll(f["score"]);
    at = std::stoll(f["at"]);
  } catch (const std::exception&) {
    // Numbers that do not parse would fail the same way on each retry, so the entry is
    // acknowledged without a verdict.
    redis.Command({"XACK", kQueue, kGroup, streamId});
    return true;
  }
  VerifyRun run = RunVerifier(_options, f["replay"]);
  if (run.State == VerifyRun::Status::Failed) {
    // Left unacknowledged: another worker (or this one, later) takes it over.
    Log("error", "verification of submission " + id + " failed: " + run.Reason);
    return false;
  }
  std::string status = "verified", reason;
  if (run.State == VerifyRun::Status::Rejected) {
    status = "rejected";
    reason = run.Reason;
  } else if (run.Rooms != score) {
    status = "rejected";
    reason = "the replay gives " + std::to_string(run.Rooms) + " rooms, the submission claims " + std::to_string(score);
  } else if (run.Account != user) {
    status = "rejected";
    reason = "the replay was played by another account";
  }
  // Redis runs these in order, with the acknowledgement after the results. If a worker dies in
  // between, the entry is claimed and judged again, which does no harm: the same score and status
  // are simply written twice.
  std::vector<std::vector<std::string>> writes;
  // GT lets a score only rise, and still adds a new player. Equal rooms at a later time pack to a
  // smaller number, so the earlier time stands.
  if (status == "verified") writes.push_back({"ZADD", ScoresKey(board), "GT", std::to_string(static_cast<long long>(Pack(score, at))), user});
  writes.push_back({"HSET", "submission:" + id, "status", status, "reason", reason, "cpuMs",
                    std::to_string(static_cast<long long>(run.CpuMs))});
  writes.push_back({"EXPIRE", "submission:" + id, "86400"});
  writes.push_back({"XACK", kQueue, kGroup, streamId});
  // XACK only takes the entry off the group's pending list; XDEL removes it from the stream, which
  // the queue limit's XLEN relies on.
  writes.push_back({"XDEL", kQueue, streamId});
  for (auto& rep : redis.Pipeline(writes)) Expect(rep);
  // A rejected replay does not keep its inputs from anyone (only if the claim is still this one's).
  if (status == "rejected" && !f["inputs"].empty() &&
      Expect(redis.Command({"GET", f["inputs"]})).Str == user + " " + id)
    redis.Command({"DEL", f["inputs"]});
  // The pending mark goes only if it is still this submission's.
  RedisReply pending = Expect(redis.Command({"HGET", PendingKey(board), user}));
  if (pending.Str == id + " " + std::to_string(score)) redis.Command({"HDEL", PendingKey(board), user});
  Log("info", "submission " + id + " of " + user + " (" + std::to_string(score) + " rooms) " + status +
                  (reason.empty() ? "" : ": " + reason) + ", " + std::to_string(static_cast<long long>(run.CpuMs)) +
                  " ms CPU");
  return true;
}

// Each worker owns its connection and keeps it for as long as it works. Between entries it looks
// at _running, so a verification under way is completed before the thread ends.
void Service::WorkerLoop(int index) {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  // Redis tracks unfinished entries by consumer name; host, process id and index keep workers on
  // different machines and in different processes apart.
  const std::string consumer = std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(index);
  std::unique_ptr<Redis> redis;
  // An hour in the past, so the first pass looks for abandoned entries at once and does not wait
  // 30 seconds.
  auto lastClaim = std::chrono::steady_clock::now() - std::chrono::hours(1);
  while (_running) {
    try {
      if (!redis || redis->Broken()) {
        // The timeout must stay above the 500 ms BLOCK below, or an idle queue would look like a
        // broken connection.
        redis = std::make_unique<Redis>(_options.RedisAt, _options.RedisPassword, 3000);
        // Start id 0 makes a new group see entries queued before it existed, and MKSTREAM creates
        // a missing stream. BUSYGROUP means that the group already exists, the normal case after
        // the first worker.
        RedisReply made = redis->Command({"XGROUP", "CREATE", kQueue, kGroup, "0", "MKSTREAM"});
        if (made.IsError() && made.Str.rfind("BUSYGROUP", 0) != 0) throw RedisError("Redis: " + made.Str);
      }
      // Entries a crashed worker held too long.
      if (std::chrono::steady_clock::now() - lastClaim > std::chrono::seconds(30)) {
        lastClaim = std::chrono::steady_clock::now();
        // The reply holds the next cursor and then the claimed entries, hence index 1. Each round
        // starts again from 0-0 and takes at most 10.
        RedisReply claimed = Expect(redis->Command(
            {"XAUTOCLAIM", kQueue, kGroup, consumer, std::to_string(kClaimIdleMs), "0-0", "COUNT", "10"}));
        if (claimed.Elements.size() >= 2)
          for (const auto& e : claimed.Elements[1].Elements) ProcessEntry(*redis, e);
      }
      // ">" asks for entries not yet delivered to any consumer. COUNT 1 leaves the rest to other
      // workers, and the short BLOCK, which ends in nil, lets the loop notice a stop.
      RedisReply got = Expect(redis->Command(
          {"XREADGROUP", "GROUP", kGroup, consumer, "COUNT", "1", "BLOCK", "500", "STREAMS", kQueue, ">"}));
      if (got.IsNil()) continue;
      for (const auto& stream : got.Elements)
        if (stream.Elements.size() == 2)
          for (const auto& e : stream.Elements[1].Elements) ProcessEntry(*redis, e);
    } catch (const RedisError& e) {
      Log("warning", std::string("verifier: ") + e.what());
      redis.reset();
      // Waits a second before reconnecting, in slices of 100 ms so that Stop is not held up. An
      // entry that was not acknowledged is claimed again once it has been idle long enough.
      for (int i = 0; i < 10 && _running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

// Call once, before Run. The workers start first, even when the port then cannot be taken; after a
// false return they run on until Stop or the destructor joins them.
bool Service::Bind() {
  for (int i = 0; i < _options.Workers; ++i) _workers.emplace_back([this, i] { WorkerLoop(i); });
  if (!_options.Serve) return true;
  if (_options.Listen.Port == 0)
    _port = _http->bind_to_any_port(_options.Listen.Host.c_str());
  else
    _port = _http->bind_to_port(_options.Listen.Host.c_str(), _options.Listen.Port) ? _options.Listen.Port : -1;
  // With port 0 the system picks one, and _port holds the real number. Both ways of binding give
  // -1 on failure.
  if (_port <= 0) {
    Log("error", "cannot listen on " + _options.Listen.ToString());
    return false;
  }
  Log("info", "listening on " + _options.Listen.Host + ":" + std::to_string(_port) +
                  (_options.CertFile.empty() ? " (HTTP)" : " (HTTPS)") + ", Redis at " + _options.RedisAt.ToString() +
                  ", " + std::to_string(_options.Workers) + " verifier worker(s)" +
                  (_options.Workers > 0 ? " running " + _options.GameProgram : std::string()));
  return true;
}

// Blocks until Stop is called from another thread. When serving, it needs a Bind that succeeded.
void Service::Run() {
  if (_options.Serve) {
    _http->listen_after_bind();
  } else {
    while (_running) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// May be called again, as the destructor does after an explicit call: the list of workers is empty
// by then. The flag must be cleared before the joins, or they would never return. Do not call it
// from a worker, which would have to join itself.
void Service::Stop() {
  _running = false;
  if (_http) _http->stop();
  for (auto& t : _workers)
    if (t.joinable()) t.join();
  _workers.clear();
}

}  // namespace Leaderboard
