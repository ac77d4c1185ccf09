// Game time. The application advances it once per frame (see Application.h):
// frame time = real delta clamped to 0.1 s (or the fixed frame time), times the time
// scale; unscaled values ignore the scale. Inside a fixed step DeltaTime() is the
// fixed step.
#pragma once

#include <cstdint>

namespace Engine {

class Time {
 public:
  static double Now() { return _state.time; }                  // scaled game seconds
  static double UnscaledNow() { return _state.unscaledTime; }  // unscaled seconds
  static float DeltaTime() { return static_cast<float>(_state.inFixedStep ? _state.fixedDeltaTime : _state.deltaTime); }
  static float UnscaledDeltaTime() { return static_cast<float>(_state.unscaledDeltaTime); }
  static float FixedDeltaTime() { return static_cast<float>(_state.fixedDeltaTime); }
  static float TimeScale() { return _state.timeScale; }
  static void SetTimeScale(float scale) { _state.timeScale = scale < 0 ? 0 : scale; }
  static uint64_t FrameCount() { return _state.frameCount; }
  // The frame's scaled delta at full precision (for accumulators).
  static double ScaledDeltaSeconds() { return _state.deltaTime; }
  static double UnscaledDeltaSeconds() { return _state.unscaledDeltaTime; }
  // The time scale the frame's Advance applied (the scale may change later in the frame).
  static float FrameTimeScale() { return _state.frameTimeScale; }
  // Puts the clocks where a recorded run had them, so a replay sees the same times.
  static void RestoreClocks(double time, double unscaledTime, float timeScale) {
    _state.time = time;
    _state.unscaledTime = unscaledTime;
    SetTimeScale(timeScale);
  }
  // Seconds since the application started, from the wall clock.
  static double RealtimeSinceStartup();

  // Frame-time mode: with a fixed frame time every frame advances exactly that much
  // (headless runs, tests, benchmarks); otherwise real time is used.
  static void Reset();
  static void Advance(double realDelta);
  static void SetFixedStepActive(bool active) { _state.inFixedStep = active; }

  static constexpr float kMaxFrameDelta = 0.1f;
  static constexpr float kFixedStep = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 8;

 private:
  struct State {
    double time = 0;
    double unscaledTime = 0;
    // Kept in double so that a fixed frame time adds up exactly enough for delays.
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = kFixedStep;
    float timeScale = 1;
    float frameTimeScale = 1;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
  };
  static State _state;
};

}  // namespace Engine
