// The windowed game under a real X server: starts Xvfb (Support/VirtualDisplay), runs the program in a real window there with the renderer it chooses
// (SDL's software one: Xvfb offers no direct rendering), drives it with real X input (XTest) and reads the window's pixels.
// Everything it starts it stops, by pid. Tests skip when Xvfb is not installed.
#pragma once

#include "Support/VirtualDisplay.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <array>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace Testing {

// An X window id (Xlib's Window), without Xlib's macros in every test.
using XWindowId = unsigned long;

// A child process with its output collected in the background.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  ~ChildProcess();
  pid_t Pid() const { return _pid; }
  std::string Output() const;
  // Waits until `text` appears in the output; false after `seconds`, or when the process ended.
  bool WaitForOutput(const std::string& text, double seconds, size_t occurrences = 1);
  size_t Count(const std::string& text) const;
  // Exit code once it ended (-1 after a signal); nullopt while it runs after `seconds`.
  std::optional<int> WaitForExit(double seconds);
  void Kill();

 private:
  pid_t _pid = -1;
  int _out = -1;
  std::thread _reader;
  mutable std::mutex _mutex;
  std::string _output;
  std::optional<int> _exit;
};

struct Capture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // row by row from the top
  const uint8_t* At(int x, int y) const { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
  // Mean colour of a rectangle (x, y from the top left).
  std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const;
  // Pixels that differ from the first one: a blank screen has none.
  size_t Variety() const;
};

class XvfbSession {
 public:
  // Empty when Xvfb cannot be found: the reason to skip.
  static std::string MissingReason() { return VirtualDisplay::MissingReason(); }

  XvfbSession(int width = 1280, int height = 1024);
  ~XvfbSession();
  bool Ok() const { return _display != nullptr; }
  const std::string& DisplayName() const { return _displayName; }
  _XDisplay* X() const { return _display; }

  // Starts the program (the build's towerstack) on this display.
  std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& args, std::map<std::string, std::string> env = {});
  // The program's top-level window (by _NET_WM_PID), waiting up to `seconds`.
  XWindowId FindWindow(pid_t pid, double seconds = 10);

  // Input, positions in window pixels from the top left.
  void MoveTo(XWindowId w, int x, int y);
  void Click(XWindowId w, int x, int y);
  void Key(const char* keysym);
  void Focus(XWindowId w);
  // Gives the focus to a window of the test's own, as switching to another program does.
  void FocusElsewhere();
  void Resize(XWindowId w, int width, int height);
  // Another client destroying the window (a crashed or killed window manager can).
  void Destroy(XWindowId w);
  // What a window manager's close button does.
  void RequestClose(XWindowId w);

  // Window size (from the server) and pixels.
  std::pair<int, int> Size(XWindowId w);
  Capture Grab(XWindowId w);

 private:
  VirtualDisplay _server;
  std::string _displayName;
  _XDisplay* _display = nullptr;
  XWindowId _other = 0;
};

}  // namespace Testing
