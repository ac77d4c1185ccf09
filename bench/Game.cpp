// Whole frames of a run: the program's start-up, a tower of N rooms, then headless frames
// with the software renderer at 540×960 and a fixed frame time while the next room swings
// on the crane. Culling keeps the cost flat as the tower grows.
#include "App/Startup.h"
#include "App/Stats.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BackgroundCtrl.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Gameplay/MoveGroupCtrl.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "Platform/Framework/GameEvent.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Engine/Render/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>

namespace {

struct Session {
  // rooms < 0: no run, the menu scene as the program starts it.
  Session(int rooms, bool starsShown) {
    Core::Log::SetLevel(Core::LogLevel::Error);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // One folder per process: other checkouts may run the same benchmark at the same time.
    dataDir = (std::filesystem::temp_directory_path() /
               ("towerstack-bench-" + std::to_string(getpid()) + "-" + std::to_string(rooms)))
                  .string();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    Core::StoredSettings::Shared().Open(dataDir + "/settings.db");
    Engine::ApplicationOptions o;
    o.FixedDeltaTime = 1.0 / 60.0;
    o.DataDirectory = dataDir;
    app = std::make_unique<Engine::Application>(o);
    App::Options opts;
    opts.Headless = true;
    // The tower goes up without drawing; the window opens for the frames measured.
    App::StartGame(opts, /*openWindow=*/false);
    GameLogic::GameEventHelper::Init();
    GameLogic::PlatformSdkMgr::Init();
    GameLogic::UIModule::Instance().ShowUI<GameLogic::RectWipeTransitionUI>();
    if (rooms < 0) {
      OpenWindow();
      return;
    }
    auto& run = GameLogic::BuildTowerSystem::Instance();
    run.LoadRoom(0).Forget();
    for (int placed = 0; placed < rooms;) {
      app->RunFrame();
      if (run.Steps == GameLogic::ESteps::WaitDrop) {
        // Land each room straight on top, as a perfect player would.
        run.OnDrop();
        run.OnDropSuccess(0.0f);
        ++placed;
      }
    }
    while (run.Steps != GameLogic::ESteps::WaitDrop) app->RunFrame();
    // Let the moving group (2 units/s) catch up with the tower and the star fade finish.
    auto& group = GameLogic::MoveGroupCtrl::Instance();
    while (!Core::Vector3::Approximately(group.MoveGroup->GetTransform().Position(), group.TargetPosition(), 1e-3f))
      app->RunFrame();
    for (int i = 0; i < 120; ++i) app->RunFrame();
    // The same sky for every height, when asked: the stars fade in from room 61 and cost
    // the same whatever the height, so they would hide what the height itself costs.
    if (starsShown) {
      auto& sky = GameLogic::BackgroundCtrl::Instance();
      for (auto* s : {sky.StarrySky1(), sky.StarrySky2()}) s->Color.a = 1.0f;
    }
    OpenWindow();
  }
  void OpenWindow() {
    Engine::WindowOptions w;
    w.Headless = true;
    Engine::Window::Open(w);
    for (int i = 0; i < 30; ++i) app->RunFrame();
  }
  ~Session() {
    app.reset();
    Core::StoredSettings::Shared().Close();
    std::filesystem::remove_all(dataDir);
  }
  std::string dataDir;
  std::unique_ptr<Engine::Application> app;
};

void BM_RunFrameWithTower(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  Session session(rooms, state.range(1) != 0);
  for (auto _ : state) session.app->RunFrame();
  state.counters["rooms"] = rooms;
  state.counters["stars"] = static_cast<double>(state.range(1));
  state.counters["drawn"] = Engine::Renderer::Current().LastFrame().Drawn;
  state.counters["rss_peak_mb"] = App::Stats::PeakRssMegabytes();
}
// (rooms, stars forced on): the game as it is, then the same sky at every height.
BENCHMARK(BM_RunFrameWithTower)
    ->Args({10, 0})
    ->Args({60, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({60, 1})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The main menu (0) and the wipe closing and opening over a run (1). The finish, pause
// and tips screens need a signed-in player and the game's own flow: tests/Scenarios
// drives them (ScreenImageTest), where they are timed by hand for now.
void BM_ScreenFrame(benchmark::State& state) {
  const bool menu = state.range(0) == 0;
  Session session(menu ? -1 : 10, false);
  auto& ui = GameLogic::UIModule::Instance();
  auto* wipe = static_cast<GameLogic::RectWipeTransitionUI*>(ui.GetWindow("GameLogic.RectWipeTransitionUI"));
  if (menu) ui.ShowUI<GameLogic::MainMenuUI>();
  for (int i = 0; i < 120; ++i) session.app->RunFrame();
  bool closing = false;
  for (auto _ : state) {
    if (!menu && wipe && (wipe->Progress() <= 0.0f || wipe->Progress() >= 1.0f)) {
      closing = !closing;
      auto* w = Framework::GameEvent::Get<GameLogic::IRectWipeTransitionUI>();
      if (closing)
        w->WipeIn(nullptr);
      else
        w->WipeOut(nullptr);
    }
    session.app->RunFrame();
  }
  state.counters["rss_peak_mb"] = App::Stats::PeakRssMegabytes();
}
BENCHMARK(BM_ScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
