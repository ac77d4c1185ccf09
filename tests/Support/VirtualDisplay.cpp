/*
 * Launches child processes with posix_spawn and waits for them against a deadline: an Xvfb server,
 * and copies of the running program. Start hands the server the write end of a pipe, reads the
 * display number from the other end and keeps the pid, which the destructor needs to end it.
 * RunSelf does not choose a display itself; a caller puts DISPLAY in env to place the copy on the
 * server.
 */
#include "Support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace Testing {

namespace {
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Waits for `pid` up to `timeoutSeconds`; kills it when it takes longer.
int WaitFor(pid_t pid, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // An end by signal has no exit code and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

VirtualDisplay::~VirtualDisplay() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    WaitFor(_pid, 5);  // kills and reaps it when it does not end; its pid is not signalled again
  }
}

std::string VirtualDisplay::MissingReason() {
  if (FindOnPath("Xvfb").empty()) return "Xvfb is missing (Debian package xvfb; scripts/setup installs it)";
  return "";
}

bool VirtualDisplay::Start(int width, int height) {
  // A second call starts nothing: it reports whether the first one got a display number.
  if (_pid > 0) return !_display.empty();
  std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) return false;
  // Xvfb picks a free display itself and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -noreset: the server stays as it is when its last client goes (a program between runs).
  std::vector<std::string> args{xvfb, "-displayfd", fd, "-nolisten", "tcp", "-noreset", "-screen", "0", screen};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or read could not see end of file when Xvfb exits
  // before it writes a number.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  // Kept before the number is known, so the destructor also ends a server that never reported one.
  _pid = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // Waits in slices of 100 ms so that the deadline is checked again between them.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // The number may arrive in pieces; the newline marks its end. "99" and a newline become ":99".
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) return false;
  _display = ":" + number;
  return true;
}

int RunSelf(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int timeoutSeconds) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> argStore{self};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argStore, which must not change until the spawn.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Drops inherited variables that env replaces, so that no name appears twice in the child's
    // environment.
    if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
  }
  for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return WaitFor(pid, timeoutSeconds);
}

}  // namespace Testing
