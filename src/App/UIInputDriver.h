// Drives the game's windows through input only, as a player does: wait until a window
// shows, find where one of its controls is on the screen, tap it. The autoplay bot and
// the tests both use it.
//
// A driver with a frame stepper (tests) waits by stepping frames and taps with a press and
// a release one frame apart. A driver without one (the bot, running inside the frame)
// never waits: Tap presses now and ReleaseHeld, called on a later frame, lets go.
#pragma once

#include "Platform/Core/Math.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class Transform;
}
namespace GameLogic {
class UIWindow;
}

namespace App {

class UIInputDriver {
 public:
  using StepFrame = std::function<void()>;
  explicit UIInputDriver(StepFrame stepFrame = {}) : _step(std::move(stepFrame)) {}

  // A window of the UI stack (by qualified class name) that is prepared and shown, or null.
  static GameLogic::UIWindow* Shown(const std::string& windowClass);
  // No screen wipe covers the screen (a tap now would land on the control, not on a bar).
  static bool ScreenUncovered();
  // Where a control of a shown window is on the screen (its rectangle's centre, pixels,
  // origin bottom left); none when the window is not shown or the control is hidden.
  static std::optional<Core::Vector2> ControlPosition(const std::string& windowClass, const std::string& path);
  // Where a point of a UI rectangle shows (0.5, 0.5 is its centre); throws for a transform
  // that is not a UI rectangle on a canvas.
  static Core::Vector2 ScreenPoint(Engine::Transform& control, Core::Vector2 at = {0.5f, 0.5f});

  // Stepping drivers only: steps until `done` or `maxFrames` frames have passed.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  bool WaitForWindow(const std::string& windowClass, int maxFrames);

  // Taps a control of a shown window; false when it is not there. A stepping driver first
  // waits (up to two seconds of frames) for the screen to be uncovered.
  bool Tap(const std::string& windowClass, const std::string& path);
  void TapAt(Core::Vector2 position);
  // In-frame drivers: releases the pointer a Tap left down; false when none was.
  bool ReleaseHeld();

 private:
  StepFrame _step;
  std::optional<Core::Vector2> _held;
};

}  // namespace App
