// The game as the benchmarks start it: a headless application with a fixed frame time (the
// software renderer at 540×960 once a window is open), a data folder of its own, and the
// ways into what is measured: a tower built by a perfect player, or the game's own flow
// from launch through sign-in, driven by taps as a player gives them.
#pragma once

#include "App/Startup.h"
#include "App/UIInputDriver.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/Procedure.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Procedure/Procedures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace Bench {

enum class Start {
  Scene,        // the game's first scene without the boot; the window opens when asked
  SceneWindow,  // the same with the window open from the start
  SignIn,       // the whole boot up to the sign-in screen
  SignedIn,     // the same, then signed in as a player does: the main menu is shown
};

class GameFixture {
 public:
  explicit GameFixture(Start start) {
    Core::Log::SetLevel(Core::LogLevel::Error);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // One folder per fixture and process: other checkouts may run the same benchmark.
    static int made = 0;
    _dataDir = (std::filesystem::temp_directory_path() /
                ("towerstack-bench-" + std::to_string(getpid()) + "-" + std::to_string(++made)))
                   .string();
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
    Core::StoredSettings::Shared().Open(_dataDir + "/settings.db");
    Engine::ApplicationOptions o;
    o.FixedDeltaTime = 1.0 / 60.0;
    o.DataDirectory = _dataDir;
    _app = std::make_unique<Engine::Application>(o);
    StoreSdk::ConfigOverrides store;
    store.PlayerName = "Bench";
    store.LoginDelayMs = 0;
    StoreSdk::Sdk::SetLaunchOverrides(store);
    App::Options opts;
    opts.Headless = true;
    if (!App::StartGame(opts, /*openWindow=*/start != Start::Scene, /*boot=*/start == Start::SignIn || start == Start::SignedIn))
      throw std::runtime_error("the game did not start");
    if (start == Start::Scene || start == Start::SceneWindow) {
      GameLogic::GameEventHelper::Init();
      GameLogic::PlatformSdkMgr::Init();
      GameLogic::UIModule::Instance().ShowUI<GameLogic::RectWipeTransitionUI>();
      return;
    }
    auto& procedures = Framework::ModuleSystem::Get<Framework::ProcedureModule>();
    if (!Input().StepUntil([&] { return procedures.IsCurrent<Procedure::ProcedureStartGame>(); }, 1200))
      throw std::runtime_error("the boot did not enter the game");
    Require(Input().WaitForWindow(kLogin, 1200), "no sign-in screen");
    if (start == Start::SignIn) return;
    Require(Input().Tap(kLogin, "m_btnLogin"), "no sign-in button");
    Require(Input().WaitForWindow(kMenu, 1200), "no main menu after sign-in");
  }
  ~GameFixture() {
    _app.reset();
    Core::StoredSettings::Shared().Close();
    std::filesystem::remove_all(_dataDir);
  }
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  static constexpr const char* kLogin = "GameLogic.LoginUI";
  static constexpr const char* kMenu = "GameLogic.MainMenuUI";
  static constexpr const char* kHud = "GameLogic.BuildTowerUI";
  static constexpr const char* kTips = "GameLogic.TipsUI";
  static constexpr const char* kPause = "GameLogic.PauseMenuUI";
  static constexpr const char* kFinish = "GameLogic.FinishUI";

  Engine::Application& App() { return *_app; }
  static GameLogic::UIWindow* Shown(const std::string& windowClass) { return App::UIInputDriver::Shown(windowClass); }
  App::UIInputDriver& Input() { return _input; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) _app->RunFrame();
  }
  static void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
  }

  // Lands `rooms` rooms straight on top of each other, as a perfect player would, then
  // waits for the next room on the crane.
  void BuildTower(int rooms) {
    auto& run = GameLogic::BuildTowerSystem::Instance();
    for (int placed = 0; placed < rooms;) {
      _app->RunFrame();
      if (run.Steps == GameLogic::ESteps::WaitDrop) {
        run.OnDrop();
        run.OnDropSuccess(0.0f);
        ++placed;
      }
    }
    WaitForDrop();
  }
  void WaitForDrop() {
    auto& run = GameLogic::BuildTowerSystem::Instance();
    Require(Input().StepUntil([&] { return run.Steps == GameLogic::ESteps::WaitDrop; }, 1200), "no room on the crane");
  }

  // Opens the headless window of a fixture started without one.
  void OpenWindow() {
    Engine::WindowOptions w;
    w.Headless = true;
    Engine::Window::Open(w);
    Frames(30);
  }

  // Seconds of this thread's processor time: on a shared machine the wall clock also
  // counts the time other programs had the core.
  static double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

 private:
  std::string _dataDir;
  std::unique_ptr<Engine::Application> _app;
  App::UIInputDriver _input{[this] { _app->RunFrame(); }};
};

}  // namespace Bench
