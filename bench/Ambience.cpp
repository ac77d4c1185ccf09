// What the scene ambience and the pixelate effect cost: whole headless frames (software
// renderer, 540×960, fixed frame time) of the menu and of a run with a tower of 10 rooms,
// with the ambience running and switched off in turns; the menu with the pixelate setting
// on and off in turns; and the effect's own work on the small image next to quantising a
// full frame.
#include "App/Startup.h"
#include "Effects/EffectMaterial.h"
#include "Effects/PixelateShader.h"
#include "GameLogic/Ambience/CarMover.h"
#include "GameLogic/Core/SingletonSystem.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

enum class Where { Menu, Run };

struct Session {
  Session(Where where) {
    Core::Log::SetLevel(Core::LogLevel::Error);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dataDir = (std::filesystem::temp_directory_path() / "towerstack-bench-ambience").string();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    Core::StoredSettings::Shared().Open(dataDir + "/settings.db");
    Engine::ApplicationOptions o;
    o.FixedDeltaTime = 1.0 / 60.0;
    o.DataDirectory = dataDir;
    app = std::make_unique<Engine::Application>(o);
    App::Options opts;
    opts.Headless = true;
    App::StartGame(opts, /*openWindow=*/true);
    GameLogic::GameEventHelper::Init();
    GameLogic::PlatformSdkMgr::Init();
    auto& ui = GameLogic::UIModule::Instance();
    ui.ShowUI<GameLogic::RectWipeTransitionUI>();
    if (where == Where::Menu) {
      ui.ShowUI<GameLogic::MainMenuUI>();
    } else {
      auto& run = GameLogic::BuildTowerSystem::Instance();
      run.LoadRoom(0).Forget();
      for (int placed = 0; placed < 10;) {
        app->RunFrame();
        if (run.Steps == GameLogic::ESteps::WaitDrop) {
          run.OnDrop();
          run.OnDropSuccess(0.0f);
          ++placed;
        }
      }
    }
    // Half a minute of game time: clouds, props and cars are under way.
    for (int i = 0; i < 1800; ++i) app->RunFrame();
  }
  ~Session() {
    GameLogic::SingletonSystem::Release();
    app.reset();
    Core::StoredSettings::Shared().Close();
    std::filesystem::remove_all(dataDir);
  }

  // Switches the scene's ambience objects (with the clouds and props under them) and the
  // cars, which drive on their own, off or back on.
  void SetAmbience(bool on) {
    if (!on) {
      off.clear();
      for (Engine::Scene* scene : app->GetWorld().LoadedScenes())
        for (Engine::Transform* root : scene->Roots()) {
          Engine::SceneObject& o = root->GetSceneObject();
          if (o.ActiveSelf() && (o.Name().rfind("Ambience", 0) == 0 || o.GetComponent<GameLogic::CarMover>()))
            off.emplace_back(&o);
        }
      for (auto& o : off) o->SetActive(false);
    } else {
      for (auto& o : off)
        if (o) o->SetActive(true);
      off.clear();
    }
  }

  // Seconds of this thread's processor time for `frames` frames: on a shared machine the
  // wall clock also counts the time other programs had the core.
  double Time(int frames) {
    const double start = ThreadSeconds();
    for (int i = 0; i < frames; ++i) app->RunFrame();
    return ThreadSeconds() - start;
  }
  static double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  }

  std::vector<Engine::Handle<Engine::SceneObject>> off;
  std::string dataDir;
  std::unique_ptr<Engine::Application> app;
};

// Blocks of frames with and without, taken in turns so that the load of a shared machine
// falls on both alike; the counters are processor milliseconds per frame and the difference.
void Report(benchmark::State& state, double with, double without, int frames) {
  const double n = static_cast<double>(state.iterations()) * frames;
  state.counters["with_ms"] = with / n * 1e3;
  state.counters["without_ms"] = without / n * 1e3;
  state.counters["added_pct"] = without > 0 ? (with / without - 1) * 100 : 0;
}

void BM_Ambience(benchmark::State& state) {
  const Where where = state.range(0) == 0 ? Where::Menu : Where::Run;
  Session session(where);
  constexpr int kBlock = 20;
  double with = 0, without = 0;
  for (auto _ : state) {
    with += session.Time(kBlock);
    session.SetAmbience(false);
    session.app->RunFrame();  // the switch itself is not measured
    without += session.Time(kBlock);
    session.SetAmbience(true);
    session.app->RunFrame();
  }
  Report(state, with, without, kBlock);
  state.SetLabel(where == Where::Menu ? "menu: ambience on vs off" : "run, 10 rooms: ambience on vs off");
}
BENCHMARK(BM_Ambience)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_PixelateSetting(benchmark::State& state) {
  Session session(Where::Menu);
  constexpr int kBlock = 20;
  double with = 0, without = 0;
  for (auto _ : state) {
    GameLogic::PixelateSetting::SetEnabled(true);
    session.app->RunFrame();
    with += session.Time(kBlock);
    GameLogic::PixelateSetting::SetEnabled(false);
    session.app->RunFrame();
    without += session.Time(kBlock);
  }
  Report(state, with, without, kBlock);
  state.SetLabel("menu at 540x960: pixelate on vs off");
}
BENCHMARK(BM_PixelateSetting)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// The effect alone at 540×960: the 135×240 image it works on, and what quantising every
// pixel of the full frame would cost instead.
void BM_PixelateImage(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = w * 960 / 540;
  Effects::PixelateShader::Register();
  Effects::EffectMaterial material("bench", Effects::PixelateShader::kName);
  material.SetFloat(Effects::PixelateShader::kPixelSize, static_cast<float>(w));
  material.SetFloat(Effects::PixelateShader::kColorLevels, 8);
  Engine::RenderImage source(w, h), destination;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      source.Set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255});
  for (auto _ : state) {
    material.Blit(source, destination);
    benchmark::DoNotOptimize(destination.Data());
  }
}
BENCHMARK(BM_PixelateImage)->Arg(135)->Arg(540)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
