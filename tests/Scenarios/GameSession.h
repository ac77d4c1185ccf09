// A whole game session for scenario tests: the program's own start-up on a headless
// application with a fixed frame time, driven only through input (taps on the controls a
// player sees) and read through what a player or the log would see.
#pragma once

#include "App/Startup.h"
#include "App/UIInputDriver.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/StoreSdk/SdkConfig.h"
#include "Support/TestApp.h"

#include <optional>
#include <string>

namespace Testing {

class GameSession {
 public:
  // `dataDir` empty: a fresh player; the same folder again: a second launch. `assetsDir`
  // empty: the repository's Assets/.
  // `deltas`, when set, gives every frame's delta (varying frame times) instead of 1/60 s.
  explicit GameSession(std::string dataDir = "", bool openWindow = false, std::string assetsDir = "",
                       std::function<double()> deltas = {});
  ~GameSession();

  TestApp& App() { return *_app; }
  const std::string& DataDir() const { return _app->DataDir(); }

  // Lets the boot run until it enters the game logic; false when it has not within
  // `maxFrames`.
  bool Enter(int maxFrames = 600);
  // Input as a player gives it, through the driver the autoplay bot uses too.
  App::UIInputDriver& Input() { return _input; }
  GameLogic::UIWindow* Shown(const std::string& windowClass) const { return App::UIInputDriver::Shown(windowClass); }
  bool WaitForWindow(const std::string& windowClass, double seconds = 10.0) {
    return _input.WaitForWindow(windowClass, static_cast<int>(seconds * 60));
  }
  std::optional<Core::Vector2> ControlPosition(const std::string& windowClass, const std::string& path) const {
    return App::UIInputDriver::ControlPosition(windowClass, path);
  }
  bool ScreenUncovered() const { return App::UIInputDriver::ScreenUncovered(); }
  bool Tap(const std::string& windowClass, const std::string& path) { return _input.Tap(windowClass, path); }
  void StepSeconds(double seconds) { _app->StepSeconds(seconds); }
  void Step(int frames = 1) { _app->Step(frames); }

  static StoreSdk::ConfigOverrides QuickStore();

 private:
  std::unique_ptr<TestApp> _app;
  App::UIInputDriver _input{[this] { _app->Step(); }};
};

}  // namespace Testing
