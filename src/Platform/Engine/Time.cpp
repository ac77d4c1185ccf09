/*
 * Keeps the game clocks, which Advance moves once per call, and a separate steady clock that Reset
 * leaves alone.
 */
#include "Platform/Engine/Time.h"

#include <algorithm>
#include <chrono>

namespace Engine {

Time::State Time::_state;

namespace {
const auto kProcessStart = std::chrono::steady_clock::now();
}

double Time::RealtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
}

void Time::Reset() { _state = State{}; }

void Time::Advance(double realDelta) {
  // A 0.25 s stall at time scale 0.5 adds 0.1 s unscaled and 0.05 s scaled.
  double d = std::clamp(realDelta, 0.0, static_cast<double>(kMaxFrameDelta));
  _state.unscaledDeltaTime = d;
  _state.unscaledTime += d;
  _state.frameTimeScale = _state.timeScale;
  _state.deltaTime = d * _state.timeScale;
  _state.time += _state.deltaTime;
  ++_state.frameCount;
}

}  // namespace Engine
