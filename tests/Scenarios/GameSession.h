// A whole game session for scenario tests: the program's own start-up on a headless
// application with a fixed frame time, driven only through input (taps on the controls a
// player sees) and read through what a player or the log would see.
#pragma once

#include "App/Startup.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/StoreSdk/SdkConfig.h"
#include "Support/TestApp.h"

#include <optional>
#include <string>

namespace Testing {

class GameSession {
 public:
  // `dataDir` empty: a fresh player; the same folder again: a second launch.
  explicit GameSession(std::string dataDir = "", bool openWindow = false);
  ~GameSession();

  TestApp& App() { return *_app; }
  const std::string& DataDir() const { return _app->DataDir(); }

  // Lets the boot run until it enters the game logic; false when it has not within
  // `maxFrames`.
  bool Enter(int maxFrames = 600);
  // A window of the UI stack that is prepared and shown, or nullptr.
  GameLogic::UIWindow* Shown(const std::string& windowClass) const;
  bool WaitForWindow(const std::string& windowClass, double seconds = 10.0);
  // The screen position of a control (its rectangle's centre), if it is on screen.
  std::optional<Core::Vector2> ControlPosition(const std::string& windowClass, const std::string& path) const;
  // No wipe is covering the screen.
  bool ScreenUncovered() const;
  // Waits for the screen to be uncovered, then presses and releases on the control, as a
  // finger would; false when it is not shown.
  bool Tap(const std::string& windowClass, const std::string& path);
  void StepSeconds(double seconds) { _app->StepSeconds(seconds); }
  void Step(int frames = 1) { _app->Step(frames); }

  static StoreSdk::ConfigOverrides QuickStore();

 private:
  std::unique_ptr<TestApp> _app;
};

}  // namespace Testing
