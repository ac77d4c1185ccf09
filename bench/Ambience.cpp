// What the scene ambience and the pixelate effect cost: whole headless frames (software
// renderer, 540×960, fixed frame time) of the menu and of a run with a tower of 10 rooms,
// with the ambience running and switched off in turns; the menu with the pixelate setting
// on and off in turns; and the effect's own work on the small image next to quantising a
// full frame.
#include "Fixture.h"

#include "Effects/EffectMaterial.h"
#include "Effects/PixelateShader.h"
#include "GameLogic/Ambience/CarMover.h"
#include "GameLogic/Screens/MainMenuUI.h"
#include "GameLogic/Screens/PixelateSetting.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

namespace {

enum class Where { Menu, Run };

struct Session {
  explicit Session(Where where) : game(Bench::Start::SceneWindow), app(&game.App()) {
    if (where == Where::Menu) {
      GameLogic::UIModule::Instance().ShowUI<GameLogic::MainMenuUI>();
    } else {
      GameLogic::BuildTowerSystem::Instance().LoadRoom(0).Forget();
      game.BuildTower(10);
    }
    // Half a minute of game time: clouds, props and cars are under way.
    game.Frames(1800);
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
    const double start = Bench::GameFixture::ThreadSeconds();
    game.Frames(frames);
    return Bench::GameFixture::ThreadSeconds() - start;
  }

  Bench::GameFixture game;
  Engine::Application* app;
  std::vector<Engine::Handle<Engine::SceneObject>> off;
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
