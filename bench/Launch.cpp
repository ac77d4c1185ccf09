// The program's launch as a player sees it, measured from exec: the clock is read in the
// child just before execve, and the program's --stats says where its own clock starts
// (launch_clock_ms, on the same monotonic clock) and its times from there. So the
// dynamic loader's work and static initialisation count too.
//
//   first frame      --headless --frames 1
//   menu (signed in) real time, an account signed in by an earlier launch: the main menu
//                    interactive (after the wipe over the sign-in check and the one back)
//
// TOWERSTACK_LAUNCH_BINARY=/path/to/towerstack compares another build on the same machine.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Program() {
  const char* other = std::getenv("TOWERSTACK_LAUNCH_BINARY");
  return other && *other ? other : TOWERSTACK_BINARY;
}

std::string Folder(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("towerstack-bench-launch-" + std::to_string(getpid())) / name;
  fs::create_directories(dir);
  return dir.string();
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the program with `args` and returns its stats, with "exec_clock_ms" added: the
// monotonic clock just before execve. Empty on failure.
nlohmann::json Launch(const std::vector<std::string>& args, const std::string& stats) {
  auto* execAt = static_cast<double*>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (execAt == MAP_FAILED) return {};
  std::vector<std::string> all = {Program()};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--stats", stats, "--log-level", "error"});
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  fs::remove(stats);
  pid_t child = fork();
  if (child == 0) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    *execAt = NowMs();
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  double at = *execAt;
  munmap(execAt, sizeof(double));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::ifstream in(stats);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("launch_clock_ms")) return {};
  j["exec_clock_ms"] = at;
  return j;
}

// A figure of the stats as milliseconds after exec; -1 when the program did not reach it.
double FromExec(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_number()) return -1;
  return j["launch_clock_ms"].get<double>() - j["exec_clock_ms"].get<double>() + j[key].get<double>();
}

void BM_ExecToFirstFrame(benchmark::State& state) {
  std::string data = Folder("first-frame");
  for (auto _ : state) {
    nlohmann::json j = Launch({"--headless", "--frames", "1", "--data-dir", data}, data + "/stats.json");
    double ms = j.is_object() ? FromExec(j, "launch_to_first_frame_ms") : -1;
    if (ms < 0) {
      state.SkipWithError("the program failed or wrote no stats");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    state.counters["before_static_init_ms"] = j["launch_clock_ms"].get<double>() - j["exec_clock_ms"].get<double>();
  }
}
BENCHMARK(BM_ExecToFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ExecToMenuInteractive(benchmark::State& state) {
  std::string data = Folder("menu");
  // The first launch signs the bot in; the account stays signed in for the next ones.
  static bool signedIn = false;
  if (!signedIn) {
    signedIn = Launch({"--headless", "--fixed-dt", "0.0166667", "--autoplay", "--frames", "600", "--data-dir", data},
                      data + "/stats.json")
                   .is_object();
  }
  for (auto _ : state) {
    nlohmann::json j = Launch({"--headless", "--frames", "100", "--data-dir", data}, data + "/stats.json");
    double ms = j.is_object() ? FromExec(j, "launch_to_menu_interactive_ms") : -1;
    if (ms < 0) {
      state.SkipWithError("the main menu was not reached");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    state.counters["first_frame_ms"] = FromExec(j, "launch_to_first_frame_ms");
    state.counters["game_entrance_ms"] = FromExec(j, "launch_to_game_entrance_ms");
    state.counters["slowest_frame_ms"] = j["slowest_frame_ms"].get<double>();
  }
}
BENCHMARK(BM_ExecToMenuInteractive)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
