// The autoplay bot: plays the game as a person would, only through input.
//
// It watches the screen (which windows are open, where the hanging room is) and acts by
// injecting pointer and key events: it signs in, starts a run from the main menu, taps
// away the first-play tips, drops each room when its own prediction says the landing
// will be close (after two swings without such a moment, at the best moment it sees for
// one more swing, even a miss, so that every run ends), and on the finish screen plays again until it has finished the runs it
// was asked for, then quits to the main menu and closes the game.
//
// Skill (0-1) sets how close a landing it waits for and how late its reaction comes, so a
// weaker bot lands poorly, misses, and loses its lives.
#pragma once

#include "App/UIInputDriver.h"
#include "Platform/Core/Keyed.h"
#include "Platform/Core/Math.h"
#include "Platform/Core/Random.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace App {

struct AutoplayOptions {
  float Skill = 0.8f;
  int Runs = 1;
  // The run was started directly (no sign-in, no menu): close the game after the runs.
  bool StartedInRun = false;
  uint64_t Seed = 1;
};

class Autoplay : public Core::Keyed {
 public:
  explicit Autoplay(AutoplayOptions options);
  ~Autoplay() override;

  int RunsFinished() const { return _runsFinished; }

 private:
  void Tick();
  void PlayRun();
  // Taps a control of an open, visible window; false when it is not there yet.
  bool Tap(const std::string& windowClass, const std::string& path);
  bool IsOpen(const std::string& windowClass) const;
  void OnFinish(int32_t rooms, int32_t best, int32_t combo);

  AutoplayOptions _options;
  Core::Random _random;
  uint32_t _hook = 0;
  int _runsFinished = 0;
  bool _quitting = false;
  // In-frame: a tap is held down until the next tick.
  UIInputDriver _input;
  // Human pacing: no new action before this unscaled time.
  double _nextActionAt = 0;
  // Drop timing.
  Core::Vector3 _lastRoomPosition;
  bool _hasLastRoomPosition = false;
  double _dropAt = -1;
  // Game time the current room started hanging (-1: none), and its best predicted offset.
  double _waitStart = -1;
  float _bestOffset = 0;
  uint64_t _dropsRequested = 0;
};

}  // namespace App
