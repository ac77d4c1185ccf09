// towerstack-leaderboard: the online leaderboard service (see Service.h and the README).
#include "Service.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

// The link between the signal handler and the watcher thread in main. The handler does nothing but
// set it, because little else may be done inside a signal handler.
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultMemoryMb = 0;  // the sanitizer reserves far more address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature, GCC through the macro above. The test is
// nested because a preprocessor without __has_feature could not parse the call in the same
// condition.
constexpr int kDefaultMemoryMb = 0;
#else
constexpr int kDefaultMemoryMb = 1024;
#endif
#else
constexpr int kDefaultMemoryMb = 1024;
#endif

const char* kUsage =
    "Usage: towerstack-leaderboard [OPTIONS]\n"
    "\n"
    "The TowerStack online leaderboard: guest accounts, boards and replay-verified scores,\n"
    "all state in Redis. Run as many as you like behind a load balancer.\n"
    "\n"
    "Options:\n"
    "  --listen HOST:PORT       where to answer HTTP (default 127.0.0.1:8787; port 0 picks one)\n"
    "  --redis HOST:PORT        the Redis server (default 127.0.0.1:6379); a password is read\n"
    "                           from the environment variable TOWERSTACK_REDIS_PASSWORD\n"
    "  --board ID               a leaderboard to serve (repeatable; default towerstackonce0001)\n"
    "  --cert FILE --key FILE   answer HTTPS with this certificate and private key\n"
    "  --workers N              replay verifiers in this process (default 1; 0 for none)\n"
    "  --verify-only            verify queued replays only, answer no HTTP\n"
    "  --game PATH              the towerstack program that verifies replays (default:\n"
    "                           towerstack beside this program, else ../games/towerstack\n"
    "                           from it, where the packages install the game)\n"
    "  --verify-cpu-seconds N   CPU limit of one verification (default 20)\n"
    "  --verify-memory-mb N     address-space limit of one verification (default 1024, 0 none)\n"
    "  --submit-per-minute N    score submissions per account and minute (default 12)\n"
    "  --signin-per-minute N    guest sign-ins per client address and minute (default 30)\n"
    "  --read-per-minute N      requests per client address and minute (default 1200)\n"
    "  --http-threads N         request threads (default 16)\n"
    "  --port-file FILE         write the bound port to FILE once listening\n"
    "  --help                   show this help and exit\n";

// Accepts a whole decimal number from lo to hi, both included, and leaves out unchanged on
// failure. "12x" fails because stol stops after 2 of 3 characters; empty or overlong numbers make
// stol throw, which is caught here.
bool ToInt(const std::string& s, int lo, int hi, int& out) {
  try {
    size_t used = 0;
    long v = std::stol(s, &used);
    if (used != s.size() || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Returns the exit status, so main can report an error and leave with one return statement.
int Usage(const std::string& error) {
  std::cerr << "towerstack-leaderboard: " << error << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Leaderboard::ServiceOptions o;
  // Set before the options are read, so that --verify-memory-mb can override it.
  o.VerifyMemoryMb = kDefaultMemoryMb;
  std::string portFile;
  bool boardsGiven = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], v;
    // Both "--name=value" and "--name value" work. The split is at the first equals sign, so
    // "--key=a=b" gives the value "a=b". In the second form the value is the next argument, which
    // the loop then skips.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      v = a.substr(eq + 1);
      a = a.substr(0, eq);
    } else if (a != "--help" && a != "--verify-only") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      v = args[++i];
    }
    if (a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--verify-only") {
      o.Serve = false;
    } else if (a == "--listen") {
      if (!Leaderboard::Endpoint::Parse(v, o.Listen) && v.substr(v.rfind(':') + 1) != "0")
        return Usage("bad address '" + v + "' for --listen");
      if (v.substr(v.rfind(':') + 1) == "0") {
        o.Listen.Host = v.substr(0, v.rfind(':'));
        o.Listen.Port = 0;
      }
    } else if (a == "--redis") {
      if (!Leaderboard::Endpoint::Parse(v, o.RedisAt)) return Usage("bad address '" + v + "' for --redis");
    } else if (a == "--board") {
      bool ok = v.size() == 18;
      for (char c : v) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
      if (!ok) return Usage("a board id is 18 lowercase letters and digits");
      // The first --board replaces the default list; later ones add to it.
      if (!boardsGiven) o.Boards.clear();
      boardsGiven = true;
      o.Boards.push_back(v);
    } else if (a == "--cert") {
      o.CertFile = v;
    } else if (a == "--key") {
      o.KeyFile = v;
    } else if (a == "--workers") {
      if (!ToInt(v, 0, 64, o.Workers)) return Usage("--workers takes 0 to 64");
    } else if (a == "--game") {
      o.GameProgram = v;
    } else if (a == "--verify-cpu-seconds") {
      if (!ToInt(v, 1, 3600, o.VerifyCpuSeconds)) return Usage("--verify-cpu-seconds takes 1 to 3600");
      // The wall-clock limit follows the CPU limit at twice its value: 30 CPU seconds allow 60
      // seconds of real time.
      o.VerifyWallSeconds = o.VerifyCpuSeconds * 2;
    } else if (a == "--verify-memory-mb") {
      if (!ToInt(v, 0, 1 << 20, o.VerifyMemoryMb)) return Usage("bad value for --verify-memory-mb");
    } else if (a == "--submit-per-minute") {
      if (!ToInt(v, 0, 1 << 24, o.SubmitPerMinute)) return Usage("bad value for --submit-per-minute");
    } else if (a == "--signin-per-minute") {
      if (!ToInt(v, 0, 1 << 24, o.SignInPerMinute)) return Usage("bad value for --signin-per-minute");
    } else if (a == "--read-per-minute") {
      if (!ToInt(v, 0, 1 << 24, o.ReadPerMinute)) return Usage("bad value for --read-per-minute");
    } else if (a == "--http-threads") {
      if (!ToInt(v, 1, 1024, o.HttpThreads)) return Usage("--http-threads takes 1 to 1024");
    } else if (a == "--port-file") {
      portFile = v;
    } else {
      return Usage("unknown option '" + args[i] + "'");
    }
  }
  // True when exactly one of the two is given, since HTTPS needs the certificate and its key.
  if (o.CertFile.empty() != o.KeyFile.empty()) return Usage("--cert and --key go together");
  if (o.GameProgram.empty()) {
    // The build tree has the game beside this program; an installed tree has it in games/.
    std::error_code ec;
    // The link names the running executable itself, so the search depends neither on the working
    // directory nor on how the program was called.
    const auto here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    o.GameProgram = (here / "towerstack").string();
    const auto installed = (here.parent_path() / "games" / "towerstack").string();
    // The copy beside this program wins. For a program in /opt/ts/server the fallback is
    // /opt/ts/games/towerstack, taken only if the first is not executable and this one is. If
    // neither is, the first path stays and appears in the error below.
    if (access(o.GameProgram.c_str(), X_OK) != 0 && access(installed.c_str(), X_OK) == 0) o.GameProgram = installed;
  }
  // With --workers 0 nothing is verified in this process, so the game may be absent.
  if (o.Workers > 0 && access(o.GameProgram.c_str(), X_OK) != 0)
    return Usage("the verifier program " + o.GameProgram + " is not there (--game PATH)");
  if (const char* pw = std::getenv("TOWERSTACK_REDIS_PASSWORD")) o.RedisPassword = pw;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  Leaderboard::Service service(o);
  if (!service.Bind()) return 1;
  // This has to follow Bind, because with port 0 the number is known only then. Writing to a side
  // file and renaming it means a program waiting for the file never reads a half-written number.
  if (!portFile.empty()) {
    std::string tmp = portFile + ".part";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%d\n", service.BoundPort());
      std::fclose(f);
      std::rename(tmp.c_str(), portFile.c_str());
    }
  }
  // Turns the flag into a call of Stop() from an ordinary thread, as the handler itself must not
  // do such work. Polling adds up to about 50 ms to a shutdown.
  std::thread watcher([&service] {
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    service.Stop();
  });
  service.Run();
  // Run can also return without a signal. Without this line the watcher would then loop on and the
  // join would never end.
  gStop = true;
  // The watcher holds a reference to service, so it must finish before service is destroyed.
  watcher.join();
  return 0;
}
