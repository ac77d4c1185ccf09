// Programs the tests start themselves: run to the end (exit code and standard output),
// or started in the background and stopped by pid. No shell is involved.
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

struct ProgramResult {
  int ExitCode = -1;
  std::string Out;
};

inline std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs `args` (args[0] the program's path) to the end; stderr goes to `errFile` or nowhere.
inline ProgramResult RunProgram(std::vector<std::string> args, const std::string& errFile = "/dev/null") {
  ProgramResult r;
  int out[2];
  if (pipe(out) != 0) return r;
  std::vector<char*> argv = Argv(args);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    close(out[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.Out.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A program running in the background until Stop (or the end of the scope).
class BackgroundProgram {
 public:
  BackgroundProgram() = default;
  explicit BackgroundProgram(std::vector<std::string> args, const std::string& logFile = "/dev/null") {
    std::vector<char*> argv = Argv(args);
    _pid = fork();
    if (_pid == 0) {
      // A test that crashes does not reach Stop: the server goes with it instead of
      // outliving the run.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  BackgroundProgram(BackgroundProgram&& o) noexcept : _pid(o._pid) { o._pid = -1; }
  BackgroundProgram& operator=(BackgroundProgram&& o) noexcept {
    Stop();
    _pid = o._pid;
    o._pid = -1;
    return *this;
  }
  ~BackgroundProgram() { Stop(); }

  pid_t Pid() const { return _pid; }
  bool Running() const {
    if (_pid <= 0) return false;
    int status = 0;
    return waitpid(_pid, &status, WNOHANG) == 0;
  }
  // SIGTERM, then SIGKILL after two seconds.
  void Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
  }

 private:
  pid_t _pid = -1;
};

}  // namespace Testing
