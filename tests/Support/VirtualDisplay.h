// The tests' one Xvfb starter: a display on a number Xvfb picks itself (-displayfd),
// started by a test on this machine and stopped (by its pid) when the object goes, and a
// way to run a copy of the test program under it, so tests can check the renderers a
// real window gets (opengl on Mesa) next to the headless one. The windowed game's
// XvfbSession (tests/Desktop) runs its X server through it too.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Testing {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // "" when Xvfb is on the PATH, else the reason to skip.
  static std::string MissingReason();
  bool Available() const { return MissingReason().empty(); }
  // Starts Xvfb on a free display number with one screen of this size; false when it did
  // not come up within 10 s.
  bool Start(int width = 800, int height = 600);
  // ":N" once started.
  const std::string& Display() const { return _display; }

 private:
  int _pid = -1;
  std::string _display;
};

// Runs this test program again with `args`, its environment plus `env`, and returns its
// exit code (-1 when it could not be started or was killed after `timeoutSeconds`).
int RunSelf(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int timeoutSeconds);

}  // namespace Testing
