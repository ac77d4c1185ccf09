// An Xvfb display started by a test on this machine and stopped (by its pid) when the
// object goes, and a way to run a copy of the test program under it, so tests can check
// the renderers a real window gets (opengl on Mesa) next to the headless one.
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

  // Xvfb is on the PATH.
  bool Available() const;
  // Starts Xvfb on a free display number; false when it did not come up within 10 s.
  bool Start();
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
